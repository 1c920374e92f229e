/**
 * The username proposed while creating a cloud account: up to four letters of the first word of the name
 * (A-Z only, upper case, filled with "X") and the last four digits of the mobile number (left-filled with
 * "0"). A name without Latin letters gives no prefix and a number without digits no suffix.
 */
export function suggestCloudUsername(fullName: string, mobile: string): string {
  const firstWord = fullName.trim().split(/\s+/)[0] ?? "";
  const letters = firstWord.replace(/[^A-Za-z]/g, "").toUpperCase();
  const prefix = letters === "" ? "" : letters.slice(0, 4).padEnd(4, "X");
  const digits = mobile.replace(/[^0-9]/g, "");
  const suffix = digits === "" ? "" : digits.length >= 4 ? digits.slice(-4) : digits.padStart(4, "0");
  return prefix + suffix;
}
