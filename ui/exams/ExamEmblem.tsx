import { emblemStyle, tagTone } from "./emblems";

/** The preset's round badge with its language tag ("EN", "HI" or "NUM") on the lower-right edge. */
export function ExamEmblem({ emblem, langTag }: { emblem: string | undefined; langTag: string }) {
  const style = emblemStyle(emblem);
  return (
    <div className="relative h-12 w-12 shrink-0 select-none" data-emblem={emblem ?? "state"}>
      <div
        className={`flex h-12 w-12 flex-col items-center justify-center rounded-full border-2 bg-gradient-to-br shadow-sm ${style.gradient} ${style.ring}`}
      >
        <span className={`text-[9px] leading-none font-extrabold tracking-tight ${style.labelColor}`}>{style.label}</span>
        {style.sub !== undefined && (
          <span className="mt-0.5 text-[7px] leading-none font-bold tracking-widest text-white/85">{style.sub}</span>
        )}
      </div>
      <span
        className={`absolute -right-1 -bottom-1 rounded border px-1 text-[8px] leading-tight font-extrabold ${tagTone(langTag)}`}
      >
        {langTag}
      </span>
    </div>
  );
}
