import type { ReactNode, Ref } from "react";

/** Says that a finished test's result was not stored, and why. */
export function NotSavedNote({ ref, children }: { ref?: Ref<HTMLParagraphElement>; children: ReactNode }) {
  return (
    <p ref={ref} className="rounded-lg border border-amber-200 bg-amber-50 px-3 py-2 text-sm text-amber-900" role="alert">
      {children}
    </p>
  );
}
