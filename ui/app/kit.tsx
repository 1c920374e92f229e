// The presentational building blocks every screen shares. Stateless: they render their props only.
import type { ButtonHTMLAttributes, ReactNode } from "react";
import { extendTailwindMerge } from "tailwind-merge";

// A caller's classes win over the kit's own where both set the same property (a card's background or
// border colour, a button's text colour): the stylesheet's rule order would otherwise decide. The
// gradient direction classes are background images, not colours, so they keep a background colour.
const mergeClasses = extendTailwindMerge({
  extend: { classGroups: { "bg-image": [{ "bg-gradient-to": ["t", "tr", "r", "br", "b", "bl", "l", "tl"] }] } },
});
const join = (...parts: (string | undefined | false)[]) => mergeClasses(parts.filter(Boolean).join(" "));

/** The keyboard focus of a drop-down: the web view draws no ring around one, only an outline. */
export const SELECT_FOCUS_OUTLINE = "focus-visible:outline-2 focus-visible:outline-solid focus-visible:outline-offset-2 focus-visible:outline-forest-700";

// Looked up by own key only, so an unknown tone ("toString", say) adds no classes.
function pick<T extends string>(table: Record<string, T>, key: string | undefined): T | undefined {
  return key !== undefined && Object.hasOwn(table, key) ? table[key] : undefined;
}

export const BADGE_TONES = {
  forest: "bg-forest-100 text-forest-900 border-forest-200",
  neutral: "bg-surface-100 text-gray-700 border-surface-200",
  amber: "bg-amber-50 text-amber-800 border-amber-200",
  emerald: "bg-emerald-50 text-emerald-800 border-emerald-200",
  slate: "bg-slate-100 text-slate-700 border-slate-200",
} as const;
export type BadgeTone = keyof typeof BADGE_TONES;

export const BUTTON_VARIANTS = {
  primary: "bg-forest-800 text-white hover:bg-forest-700 active:bg-forest-900 border border-forest-800 shadow-xs",
  secondary: "bg-forest-100 text-forest-900 hover:bg-forest-100/80 border border-forest-200",
  outline: "bg-white text-gray-800 hover:bg-surface-100 border border-surface-200",
  ghost: "bg-transparent text-gray-700 hover:bg-surface-100 border border-transparent",
} as const;
export type ButtonVariant = keyof typeof BUTTON_VARIANTS;

export const BUTTON_SIZES = {
  sm: "px-3 py-1.5 text-xs gap-1.5",
  md: "px-4 py-2 text-sm gap-2",
  lg: "px-5 py-2.5 text-sm gap-2",
} as const;
export type ButtonSize = keyof typeof BUTTON_SIZES;

export const PASTEL_CARD_STYLES = [
  "bg-gradient-to-br from-sky-50/90 to-white border-sky-200/80 hover:border-sky-300",
  "bg-gradient-to-br from-orange-50/90 to-white border-orange-200/80 hover:border-orange-300",
  "bg-gradient-to-br from-emerald-50/90 to-white border-emerald-200/80 hover:border-emerald-300",
  "bg-gradient-to-br from-indigo-50/80 to-white border-indigo-200/80 hover:border-indigo-300",
] as const;

export const STAT_CARD_TONES = {
  default: "bg-white border-surface-200",
  forest: "bg-gradient-to-br from-forest-50 via-emerald-50/40 to-white border-emerald-200/80",
  sky: "bg-gradient-to-br from-sky-50 via-blue-50/50 to-white border-sky-200",
  orange: "bg-gradient-to-br from-orange-50 via-amber-50/60 to-white border-orange-200",
  emerald: "bg-gradient-to-br from-emerald-50 via-teal-50/50 to-white border-emerald-200",
} as const;
export type StatTone = keyof typeof STAT_CARD_TONES;

export const STAT_ICON_TONES: Record<StatTone, string> = {
  default: "bg-forest-50 border border-forest-100 text-forest-800",
  forest: "bg-forest-800 text-white shadow-xs",
  sky: "bg-sky-600 text-white shadow-xs",
  orange: "bg-gradient-to-br from-orange-500 to-amber-500 text-white shadow-xs",
  emerald: "bg-emerald-600 text-white shadow-xs",
};

export function Badge({
  children,
  tone = "neutral",
  className = "",
}: {
  children?: ReactNode;
  tone?: BadgeTone;
  className?: string;
}) {
  return (
    <span
      className={join(
        "inline-flex items-center gap-1.5 rounded-full border px-2.5 py-0.5 text-xs font-medium",
        pick(BADGE_TONES, tone),
        className,
      )}
    >
      {children}
    </span>
  );
}

export interface ButtonProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, "type"> {
  variant?: ButtonVariant;
  size?: ButtonSize;
  icon?: ReactNode;
  type?: "button" | "submit" | "reset";
}

export function Button({
  variant = "primary",
  size = "md",
  icon,
  children,
  className = "",
  type = "button",
  ...rest
}: ButtonProps) {
  return (
    <button
      type={type}
      className={join(
        "inline-flex items-center justify-center rounded-lg font-medium transition-colors duration-150 focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-forest-700 disabled:opacity-50 disabled:pointer-events-none cursor-pointer",
        pick(BUTTON_VARIANTS, variant),
        pick(BUTTON_SIZES, size),
        className,
      )}
      {...rest}
    >
      {icon !== undefined && icon !== null && <span className="shrink-0">{icon}</span>}
      {children}
    </button>
  );
}

export function Card({ children, className = "" }: { children?: ReactNode; className?: string }) {
  return <div className={join("rounded-xl bg-white border border-surface-200 shadow-xs", className)}>{children}</div>;
}

export function CardHeader({ title, subtitle, action }: { title: ReactNode; subtitle?: ReactNode; action?: ReactNode }) {
  return (
    <div className="px-5 py-4 border-b border-surface-200 flex items-center justify-between gap-4">
      {/* A name without spaces in a subtitle wraps inside the card, also on the narrower printed page. */}
      <div className="min-w-0 [overflow-wrap:anywhere]">
        <h3 className="text-sm font-semibold text-gray-900">{title}</h3>
        {subtitle !== undefined && subtitle !== null && subtitle !== "" && (
          <p className="text-xs text-gray-500 mt-0.5">{subtitle}</p>
        )}
      </div>
      {action !== undefined && action !== null && <div className="shrink-0">{action}</div>}
    </div>
  );
}

export function CardBody({ children, className = "" }: { children?: ReactNode; className?: string }) {
  return <div className={join("p-5", className)}>{children}</div>;
}

export function StatCard({
  label,
  value,
  caption,
  icon,
  tone = "default",
}: {
  label: ReactNode;
  value: ReactNode;
  caption?: ReactNode;
  icon: ReactNode;
  tone?: StatTone;
}) {
  return (
    <div
      className={join(
        "rounded-xl border p-3.5 sm:p-4 shadow-xs flex items-start justify-between gap-3 transition-shadow hover:shadow-sm",
        pick(STAT_CARD_TONES, tone),
      )}
    >
      <div className="min-w-0">
        <p className="text-[11px] font-semibold uppercase tracking-wider text-gray-500">{label}</p>
        <p className="mt-1 text-2xl font-bold text-gray-900 tabular-nums">{value}</p>
        {caption !== undefined && caption !== null && caption !== "" && (
          <p className="mt-1 text-xs text-gray-500">{caption}</p>
        )}
      </div>
      <div
        className={join(
          "w-10 h-10 rounded-xl flex items-center justify-center shrink-0",
          pick(STAT_ICON_TONES, tone),
        )}
      >
        {icon}
      </div>
    </div>
  );
}

/** The pastel tile background for the tile at this position in its grid. */
export function pastelCardStyle(index: number): string {
  const n = PASTEL_CARD_STYLES.length;
  return PASTEL_CARD_STYLES[((Math.trunc(index) % n) + n) % n];
}
