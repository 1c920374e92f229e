import { useLayoutEffect, useRef, useState } from "react";
import { CERTIFICATE_ISSUER_NAME } from "../app/config";
import { nearest, oneDecimal } from "../app/format";
import { Badge } from "../app/kit";

export interface CertificatePanelProps {
  studentName: string;
  netWpm: number;
  accuracy: number;
  /** The completion date, already in the reader's own date form. */
  issuedOn: string;
  certificateCode: string;
  /** The QR image of this certificate's verification link; null: none is shown. */
  qrImage: string | null;
}

/** A name that wraps past this many lines is set a size smaller, until it fits, so that the printed
 * report and certificate stay on one sheet; how many lines a name takes depends on its letters and words,
 * not on its length alone. */
const NAME_MAX_LINES = 2;
const NAME_SIZES = ["text-2xl", "text-xl", "text-lg", "text-base", "text-sm"] as const;

/** One certificate of typing proficiency, as shown on screen and printed. */
export function CertificatePanel({
  studentName,
  netWpm,
  accuracy,
  issuedOn,
  certificateCode,
  qrImage,
}: CertificatePanelProps) {
  const nameRef = useRef<HTMLParagraphElement>(null);
  // The size found for this name; another name starts again from the largest.
  const [fitted, setFitted] = useState({ name: studentName, size: 0 });
  const size = fitted.name === studentName ? fitted.size : 0;
  useLayoutEffect(() => {
    const element = nameRef.current;
    if (element === null || size === NAME_SIZES.length - 1) return;
    const style = getComputedStyle(element);
    const text = element.scrollHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
    if (text > NAME_MAX_LINES * parseFloat(style.lineHeight) + 1) setFitted({ name: studentName, size: size + 1 });
  }, [studentName, size]);

  return (
    <section
      aria-label="Certificate of Typing Proficiency"
      data-testid="certificate"
      className="certificate-panel mx-auto max-w-3xl bg-white border-4 border-double border-forest-800 rounded-lg px-6 py-6 sm:px-10 sm:py-8 text-center text-gray-900"
    >
      <div className="flex items-center justify-center gap-3">
        <img src="/logo.png" alt="Velmoran Logo" className="w-12 h-12 object-contain" />
        <div className="text-left">
          <p className="text-xs font-bold uppercase tracking-[0.2em] text-forest-800">{CERTIFICATE_ISSUER_NAME}</p>
          <p className="text-xs text-gray-600">Velmoran Typing Tutor • Official Skill Assessment</p>
        </div>
      </div>

      <h2 className="font-serif mt-6 text-3xl sm:text-4xl font-bold text-forest-900">
        Certificate of Typing Proficiency
      </h2>
      <p className="mt-5 text-sm text-gray-600">This is to certify that</p>
      <p
        ref={nameRef}
        className={`mt-3 mx-auto max-w-md border-b border-gray-400 pb-1 ${NAME_SIZES[size]} font-bold [overflow-wrap:anywhere]`}
      >
        {studentName}
      </p>
      <p className="mt-4 mx-auto max-w-xl text-sm leading-relaxed text-gray-700">
        has successfully qualified the typing proficiency assessment with a verified net speed of{" "}
        <strong>{nearest(netWpm)} WPM</strong> and <strong>{oneDecimal(accuracy)}%</strong> accuracy.
      </p>

      <div className="mt-8 pt-4 border-t border-gray-300 flex items-end justify-between gap-4 text-left">
        <div className="space-y-2">
          <p className="text-xs text-gray-600">
            Issued: <strong className="text-gray-900">{issuedOn}</strong>
          </p>
          <Badge tone="forest" className="font-mono">
            {certificateCode}
          </Badge>
        </div>
        {qrImage !== null && (
          <figure className="flex flex-col items-center gap-1">
            <img src={qrImage} alt="Verify Certificate QR" width={80} height={80} className="w-20 h-20" />
            <figcaption className="text-[10px] text-gray-500">Scan to Verify</figcaption>
          </figure>
        )}
      </div>
    </section>
  );
}
