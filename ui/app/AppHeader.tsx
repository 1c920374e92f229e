import { useEffect, useMemo, useRef, useState } from "react";
import { Clock, Keyboard, Play, Users } from "lucide-react";
import { Badge, Button } from "./kit";
import { useListKeysBack } from "../typing/useListKeysBack";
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
  // The profile list puts the active student first, so in that order each arrow key in the closed
  // drop-down (which switches at once) would reorder it under the student, and the third name could never
  // be reached. The switcher keeps one order by name instead.
  const switcherProfiles = useMemo(
    () =>
      [...profiles].sort((a, b) =>
        a.displayName === b.displayName ? compareText(a.id, b.id) : compareText(a.displayName, b.displayName),
      ),
    [profiles],
  );
  // A student picked with the mouse in the middle of typing goes on typing: the keys go back to the field
  // they went to, not to the closed drop-down, whose type-ahead would switch the student at each letter.
  // Keyboard users, who came to the drop-down on purpose, keep the focus on it.
  const listKeys = useListKeysBack();
  const switchProfile = (profileId: string) => {
    const back = listKeys.takeField();
    onSwitchProfile?.(profileId);
    if (back) requestAnimationFrame(() => back.isConnected && back.focus());
  };
  return (
    // Contained: the clock changes every second, and without containment each change lays out and
    // paints the whole page again. Nothing in the bar wraps; on narrow windows the clock leaves out the
    // date, the switcher narrows and the layout's name is cut short.
    <header className="h-[72px] shrink-0 bg-white border-b border-surface-200 px-4 lg:px-6 flex items-center justify-between gap-4 [contain:strict]">
      <HeaderClock />
      <div className="flex items-center gap-2 lg:gap-2.5 min-w-0 whitespace-nowrap">
        {profiles.length > 0 && onSwitchProfile && (
          <label
            className="inline-flex shrink-0 items-center gap-1.5 rounded-lg border border-surface-200 bg-surface-50 px-2.5 py-1 text-xs has-[:focus-visible]:outline-2 has-[:focus-visible]:outline-offset-2 has-[:focus-visible]:outline-forest-700"
            title="Switch local student profile"
          >
            <Users size={14} aria-hidden="true" className="text-forest-800 shrink-0" />
            <select
              aria-label="Switch Student Profile"
              className="max-w-[110px] lg:max-w-[140px] bg-transparent text-xs font-medium text-gray-800 outline-none cursor-pointer truncate"
              value={activeProfileId}
              onMouseDown={listKeys.onMouseDown}
              onKeyDown={listKeys.onKeyDown}
              onBlur={listKeys.onBlur}
              onChange={(event) => switchProfile(event.target.value)}
            >
              {switcherProfiles.map((profile) => (
                <option key={profile.id} value={profile.id}>
                  {profile.displayName}
                </option>
              ))}
            </select>
          </label>
        )}
        <Badge tone="forest" className="min-w-0">
          <Keyboard size={12} aria-hidden="true" className="shrink-0" />
          <span className="truncate" title={activeLayoutLabel}>
            {activeLayoutLabel}
          </span>
        </Badge>
        {desktopActive ? (
          <Badge tone="emerald" className="shrink-0">
            <span className="w-1.5 h-1.5 rounded-full bg-emerald-500" aria-hidden="true" />
            Desktop
          </Badge>
        ) : (
          <Badge tone="amber" className="shrink-0">
            <span className="w-1.5 h-1.5 rounded-full bg-amber-500" aria-hidden="true" />
            Web Preview
          </Badge>
        )}
        {activeRoute !== "practice" && (
          <Button size="sm" className="shrink-0" icon={<Play size={12} aria-hidden="true" />} onClick={onQuickPractice}>
            Quick Practice
          </Button>
        )}
      </div>
    </header>
  );
}

// Made once: building a formatter costs far more than using one, and the clock formats every second.
const TIME_FORMAT = new Intl.DateTimeFormat(undefined, { hour: "2-digit", minute: "2-digit", second: "2-digit" });
const DATE_FORMAT = new Intl.DateTimeFormat(undefined, { weekday: "short", day: "2-digit", month: "short" });

function HeaderClock() {
  const timeRef = useRef<HTMLTimeElement>(null);
  const dateRef = useRef<HTMLSpanElement>(null);
  // The first reading is rendered; after that the tick writes the two texts itself. A state update each
  // second would cost a render's worth of short-lived objects and a scheduler message (which the web
  // engine passes through its network process), and collecting and returning that memory costs the
  // idle app more than painting the new text does.
  const [first] = useState(() => new Date());
  useEffect(() => {
    const show = (text: string, node: Text | null | undefined) => {
      if (node && node.data !== text) node.data = text;
    };
    const timer = window.setInterval(() => {
      const now = new Date();
      show(TIME_FORMAT.format(now), timeRef.current?.firstChild as Text | null);
      show(DATE_FORMAT.format(now), dateRef.current?.firstChild as Text | null);
    }, 1000);
    return () => window.clearInterval(timer);
  }, []);
  return (
    <div className="inline-flex shrink-0 items-center gap-2 whitespace-nowrap rounded-lg bg-gradient-to-r from-orange-50 to-amber-50 border border-orange-200 px-3.5 py-1.5 text-xs shadow-2xs">
      <Clock size={14} aria-hidden="true" className="text-orange-600" />
      <time ref={timeRef} className="font-mono font-bold text-forest-900 text-sm tabular-nums" data-testid="clock-time">
        {TIME_FORMAT.format(first)}
      </time>
      <span className="hidden lg:inline text-orange-300" aria-hidden="true">
        |
      </span>
      <span ref={dateRef} className="hidden lg:inline text-gray-600 font-medium" data-testid="clock-date">
        {DATE_FORMAT.format(first)}
      </span>
    </div>
  );
}

const compareText = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);
