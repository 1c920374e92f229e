import { useLayoutEffect, useRef, type ReactNode } from "react";
import { CodeXml } from "lucide-react";
import { AppHeader } from "./AppHeader";
import { useViewFocus } from "./useViewFocus";
import { openExternalUrl } from "./commandApi";
import { MAKER_WEBSITE_URL } from "./config";
import type { RouteId } from "./routes";
import { PRODUCT_WEBSITE_URL, Sidebar } from "./Sidebar";
import type { StudentProfile } from "./types";

export const MAKER_NAME = "Velmoran Software";

export interface AppShellProps {
  activeRoute: RouteId;
  onNavigate: (routeId: RouteId) => void;
  studentName: string;
  cloudUsername?: string | null;
  activeLayoutLabel: string;
  desktopActive: boolean;
  profiles?: readonly StudentProfile[];
  activeProfileId?: string;
  onSwitchProfile?: (profileId: string) => void;
  /** Shown above every screen (the update banner); never takes the focus a screen opened with. */
  notice?: ReactNode;
  children?: ReactNode;
}

/** The frame around every screen: sidebar, header, the scrolling content area and the footer. */
export function AppShell({
  activeRoute,
  onNavigate,
  studentName,
  cloudUsername = null,
  activeLayoutLabel,
  desktopActive,
  profiles = [],
  activeProfileId = "",
  onSwitchProfile,
  notice,
  children,
}: AppShellProps) {
  // Every screen shares one scrolling area: a screen opens at its top, not where the last one was left.
  const mainRef = useRef<HTMLElement>(null);
  useLayoutEffect(() => {
    if (mainRef.current) mainRef.current.scrollTop = 0;
  }, [activeRoute]);
  // A screen opened from a button of the last one (a dashboard tile) takes the focus that went with it.
  const screenRef = useRef<HTMLDivElement>(null);
  useViewFocus(activeRoute, screenRef);
  return (
    <div className="h-screen w-screen overflow-hidden flex bg-surface-50 text-gray-900">
      <Sidebar
        activeRoute={activeRoute}
        onNavigate={onNavigate}
        studentName={studentName}
        cloudUsername={cloudUsername}
      />
      <div className="flex-1 min-w-0 flex flex-col">
        <AppHeader
          activeRoute={activeRoute}
          activeLayoutLabel={activeLayoutLabel}
          desktopActive={desktopActive}
          profiles={profiles}
          activeProfileId={activeProfileId}
          onSwitchProfile={onSwitchProfile}
          onQuickPractice={() => onNavigate("practice")}
        />
        {/* The scrollbar's room is always kept (its track is clear), so a screen that starts or stops
            overflowing (the keyboard shown, a result card) does not move sideways by its width. The web view
            ignores `scrollbar-gutter` for these styled scrollbars. */}
        <main ref={mainRef} className="flex-1 overflow-y-scroll p-3 lg:p-4 flex flex-col">
          <div className="max-w-6xl mx-auto w-full flex-1">
            {notice}
            {/* Lays out nothing: it only bounds where the opened screen's first control is looked for. */}
            <div ref={screenRef} className="contents">
              {children}
            </div>
          </div>
        </main>
        <AppFooter />
      </div>
    </div>
  );
}

const openIgnoringFailure = (url: string) => void openExternalUrl(url).catch(() => undefined);

function AppFooter() {
  return (
    <footer className="shrink-0 bg-white border-t border-surface-200 px-4 lg:px-6 py-2 flex flex-wrap items-center justify-between gap-2 text-xs text-gray-500">
      <div className="max-w-6xl mx-auto w-full flex flex-wrap items-center justify-between gap-2">
        <p>
          © {new Date().getFullYear()}{" "}
          <button
            type="button"
            className="font-semibold text-forest-800 hover:text-forest-700 hover:underline cursor-pointer"
            onClick={() => openIgnoringFailure(PRODUCT_WEBSITE_URL)}
          >
            Velmoran Typing Tutor
          </button>
        </p>
        <IndiaFlag />
        <p className="inline-flex items-center gap-1.5">
          <CodeXml size={14} aria-hidden="true" color="#f97316" />
          Powered by
          <button
            type="button"
            className="font-semibold text-forest-800 hover:text-forest-700 hover:underline cursor-pointer"
            onClick={() => openIgnoringFailure(MAKER_WEBSITE_URL)}
          >
            {MAKER_NAME}
          </button>
        </p>
      </div>
    </footer>
  );
}

function IndiaFlag() {
  return (
    <span title="Made in India" className="inline-block">
      <svg
        className="vlr-flag-svg"
        width="26"
        height="17"
        viewBox="0 0 28 19"
        role="img"
        aria-label="Indian Flag"
        xmlns="http://www.w3.org/2000/svg"
      >
        <rect x="0" y="0" width="28" height="6.33" fill="#FF9933" />
        <rect x="0" y="6.33" width="28" height="6.34" fill="#FFFFFF" />
        <rect x="0" y="12.67" width="28" height="6.33" fill="#138808" />
        <g stroke="#000080" fill="none">
          <circle cx="14" cy="9.5" r="2.3" strokeWidth="0.55" />
          <line x1="14" y1="7.2" x2="14" y2="11.8" strokeWidth="0.32" />
          <line x1="11.7" y1="9.5" x2="16.3" y2="9.5" strokeWidth="0.32" />
          <line x1="12.37" y1="7.87" x2="15.63" y2="11.13" strokeWidth="0.32" />
          <line x1="12.37" y1="11.13" x2="15.63" y2="7.87" strokeWidth="0.32" />
        </g>
        <circle cx="14" cy="9.5" r="0.45" fill="#000080" />
      </svg>
    </span>
  );
}
