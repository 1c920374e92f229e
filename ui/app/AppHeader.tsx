import { useEffect, useState } from "react";
import { Clock, Keyboard, Play, Users } from "lucide-react";
import { Badge, Button } from "./kit";
import type { RouteId } from "./routes";
import type { StudentProfile } from "./types";

export interface AppHeaderProps {
  activeRoute: RouteId;
  activeLayoutLabel: string;
  desktopActive: boolean;
  profiles?: readonly StudentProfile[];
  activeProfileId?: string;
  onSwitchProfile?: (profileId: string) => void;
  onQuickPractice: () => void;
}

export function AppHeader({
  activeRoute,
  activeLayoutLabel,
  desktopActive,
  profiles = [],
  activeProfileId = "",
  onSwitchProfile,
  onQuickPractice,
}: AppHeaderProps) {
  return (
    <header className="h-[72px] shrink-0 bg-white border-b border-surface-200 px-6 flex items-center justify-between gap-4">
      <HeaderClock />
      <div className="flex items-center gap-2.5 min-w-0">
        {profiles.length > 0 && onSwitchProfile && (
          <label
            className="inline-flex items-center gap-1.5 rounded-lg border border-surface-200 bg-surface-50 px-2.5 py-1 text-xs"
            title="Switch local student profile"
          >
            <Users size={14} aria-hidden="true" className="text-forest-800 shrink-0" />
            <select
              aria-label="Switch Student Profile"
              className="max-w-[140px] bg-transparent text-xs font-medium text-gray-800 outline-none cursor-pointer truncate"
              value={activeProfileId}
              onChange={(event) => onSwitchProfile(event.target.value)}
            >
              {profiles.map((profile) => (
                <option key={profile.id} value={profile.id}>
                  {profile.displayName}
                </option>
              ))}
            </select>
          </label>
        )}
        <Badge tone="forest">
          <Keyboard size={12} aria-hidden="true" />
          {activeLayoutLabel}
        </Badge>
        {desktopActive ? (
          <Badge tone="emerald">
            <span className="w-1.5 h-1.5 rounded-full bg-emerald-500" aria-hidden="true" />
            Desktop
          </Badge>
        ) : (
          <Badge tone="amber">
            <span className="w-1.5 h-1.5 rounded-full bg-amber-500" aria-hidden="true" />
            Web Preview
          </Badge>
        )}
        {activeRoute !== "practice" && (
          <Button size="sm" icon={<Play size={12} aria-hidden="true" />} onClick={onQuickPractice}>
            Quick Practice
          </Button>
        )}
      </div>
    </header>
  );
}

function HeaderClock() {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const timer = window.setInterval(() => setNow(new Date()), 1000);
    return () => window.clearInterval(timer);
  }, []);
  const time = now.toLocaleTimeString(undefined, { hour: "2-digit", minute: "2-digit", second: "2-digit" });
  const date = now.toLocaleDateString(undefined, { weekday: "short", day: "2-digit", month: "short" });
  return (
    <div className="inline-flex items-center gap-2 rounded-lg bg-gradient-to-r from-orange-50 to-amber-50 border border-orange-200 px-3.5 py-1.5 text-xs shadow-2xs">
      <Clock size={14} aria-hidden="true" className="text-orange-600" />
      <time className="font-mono font-bold text-forest-900 text-sm tabular-nums" data-testid="clock-time">
        {time}
      </time>
      <span className="text-orange-300" aria-hidden="true">
        |
      </span>
      <span className="text-gray-600 font-medium" data-testid="clock-date">
        {date}
      </span>
    </div>
  );
}
