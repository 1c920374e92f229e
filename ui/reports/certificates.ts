// Certificates of passed typing tests: which results carry one, which is shown, and the verification
// link with its QR image.
import QRCode from "qrcode";
import { CERTIFICATE_VERIFY_BASE_URL } from "../app/config";
import type { TypingTestResult } from "../app/types";

/** How many of the student's newest results are searched for certificates. */
export const CERTIFICATE_RESULT_LIMIT = 50;

export const CERTIFICATE_QR_OPTIONS = {
  width: 112,
  margin: 1,
  color: { dark: "#0f3b24", light: "#ffffff" },
  errorCorrectionLevel: "M",
  type: "image/png",
} as const;

/** The passed results that carry a certificate code, in the order given (the core lists newest first). */
export function certificatesOf(results: readonly TypingTestResult[]): TypingTestResult[] {
  return results.filter(
    (result) => result.passed === true && typeof result.certificateCode === "string" && result.certificateCode !== "",
  );
}

/** The certificate shown: the selected one while it is listed, else the newest. */
export function selectedCertificate(
  certificates: readonly TypingTestResult[],
  selectedId: string | null,
): TypingTestResult | null {
  return certificates.find((result) => result.id === selectedId) ?? certificates[0] ?? null;
}

/** The address a certificate's QR code holds; null for a code that cannot be written into an address. */
export function certificateVerifyLink(code: string, baseUrl: string = CERTIFICATE_VERIFY_BASE_URL): string | null {
  try {
    return `${baseUrl}/verify/?code=${encodeURIComponent(code)}`;
  } catch {
    // A lone UTF-16 surrogate has no UTF-8 form.
    return null;
  }
}

/** The certificate's QR image as a PNG data URL; null when it cannot be made. */
export async function certificateQrImage(code: string): Promise<string | null> {
  const link = certificateVerifyLink(code);
  if (link === null) return null;
  try {
    return await QRCode.toDataURL(link, CERTIFICATE_QR_OPTIONS);
  } catch {
    return null;
  }
}
