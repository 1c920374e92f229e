import { KeyRound, Wifi, WifiOff } from "lucide-react";
import { openExternalUrl } from "./commandApi";
import { APP_VERSION, DEFAULT_API_BASE_URL } from "./config";
import { ROUTE_GROUP_LABELS, ROUTE_GROUP_ORDER, ROUTE_ICONS, ROUTES, type RouteId } from "./routes";

export const PRODUCT_WEBSITE_URL = `${DEFAULT_API_BASE_URL}/`;

export interface SidebarProps {
  activeRoute: RouteId;
  onNavigate: (routeId: RouteId) => void;
  studentName: string;
  cloudUsername?: string | null;
}

export function Sidebar({ activeRoute, onNavigate, studentName, cloudUsername = null }: SidebarProps) {
  return (
    <aside className="w-52 lg:w-56 xl:w-64 shrink-0 bg-forest-950 text-white flex flex-col">
      <div className="h-[72px] shrink-0 bg-white border-b border-surface-200 px-2 flex items-center">
        <button
          type="button"
          className="group w-full flex items-center justify-center cursor-pointer"
          title={`Open Velmoran Website (${PRODUCT_WEBSITE_URL})`}
          onClick={() => void openExternalUrl(PRODUCT_WEBSITE_URL).catch(() => undefined)}
        >
          <img
            src="/logo-full.png"
            alt="Velmoran Typing Tutor"
            className="h-16 w-auto max-w-full object-contain transition-transform group-hover:scale-[1.02]"
          />
        </button>
      </div>

      {/* In short windows the entries draw closer together, so that all ten stay in sight. */}
      {/* Below 1024 pixels the sidebar is narrower, and the longest label only fits with less padding. */}
      <nav
        aria-label="Main navigation"
        className="flex-1 overflow-y-auto px-2 py-4 space-y-5 short-window:py-2 short-window:space-y-3 lg:px-3"
      >
        {ROUTE_GROUP_ORDER.map((group) => (
          <div key={group}>
            <p className="px-2 lg:px-3 mb-1.5 text-[11px] font-semibold uppercase tracking-wider text-forest-100/50">
              {ROUTE_GROUP_LABELS[group]}
            </p>
            <div className="space-y-0.5">
              {ROUTES.filter((route) => route.group === group).map((route) => {
                const active = route.id === activeRoute;
                const Icon = ROUTE_ICONS[route.id];
                return (
                  <button
                    key={route.id}
                    type="button"
                    aria-current={active ? "page" : undefined}
                    className={`w-full flex items-center gap-2 px-2 py-2 short-window:py-1 lg:gap-3 lg:px-3 rounded-lg text-sm font-medium transition-colors duration-150 cursor-pointer ${
                      active
                        ? "bg-forest-800 text-white border border-forest-700/80 shadow-xs"
                        : "text-forest-100/80 hover:bg-forest-900 hover:text-white border border-transparent"
                    }`}
                    onClick={() => onNavigate(route.id)}
                  >
                    <Icon size={16} aria-hidden="true" className={active ? "text-emerald-300" : "text-forest-100/60"} />
                    {/* Wraps rather than cuts short where a wider fallback face draws the interface. */}
                    <span className="min-w-0 text-left leading-tight">{route.label}</span>
                  </button>
                );
              })}
            </div>
          </div>
        ))}
      </nav>

      <div className="p-3 short-window:p-2 border-t border-forest-900 space-y-2">
        <div className="rounded-lg bg-forest-900/90 px-3 py-2.5 flex items-center gap-2.5">
          <div
            className="w-7 h-7 rounded-full bg-forest-700 flex items-center justify-center text-xs font-semibold shrink-0"
            aria-hidden="true"
          >
            {firstCharacter(studentName).toUpperCase()}
          </div>
          <div className="min-w-0">
            {/* Two lines before the ellipsis: an account's name with its student code fits whole. */}
            <p className="text-sm font-semibold line-clamp-2 [overflow-wrap:anywhere]">{studentName}</p>
            <p className="text-[11px] text-forest-100/60">{cloudUsername ? "Cloud Profile" : "Local Profile"}</p>
          </div>
        </div>
        <div className="flex items-center justify-between gap-2 text-[11px]">
          {cloudUsername ? (
            <span className="inline-flex items-center gap-1.5 text-emerald-300 min-w-0">
              <Wifi size={12} aria-hidden="true" className="shrink-0" />
              {/* Wraps rather than cuts: the user name is how the student knows which account is linked. */}
              <span className="min-w-0 [overflow-wrap:anywhere]">Cloud Online ({cloudUsername})</span>
            </span>
          ) : (
            <span className="inline-flex items-center gap-1.5 text-amber-300">
              <WifiOff size={12} aria-hidden="true" />
              Cloud Not Linked
            </span>
          )}
          <span className="font-mono text-[10px] text-forest-100/50 shrink-0">v{APP_VERSION}</span>
        </div>
        {!cloudUsername && (
          <button
            type="button"
            className="w-full flex items-center justify-center gap-1.5 rounded-lg bg-forest-800 hover:bg-forest-700 border border-forest-600/80 px-3 py-1.5 text-xs font-medium text-emerald-200 transition-colors cursor-pointer"
            onClick={() => onNavigate("settings")}
          >
            <KeyRound size={12} aria-hidden="true" />
            Cloud Sync Login
          </button>
        )}
      </div>
    </aside>
  );
}

/** The first user-perceived character, so a Devanagari name keeps its vowel signs. */
function firstCharacter(text: string): string {
  const segmenter = typeof Intl !== "undefined" && "Segmenter" in Intl ? new Intl.Segmenter() : null;
  if (segmenter) {
    for (const { segment } of segmenter.segment(text)) return segment;
    return "";
  }
  return Array.from(text)[0] ?? "";
}
