import { describe, expect, it } from "vitest";
import {
  CERTIFICATE_QR_OPTIONS,
  certificateQrImage,
  certificateVerifyLink,
  certificatesOf,
  selectedCertificate,
} from "./certificates";
import { result } from "./resultFixture";

describe("certificatesOf", () => {
  it("keeps passed results with a code, in the order listed (newest first)", () => {
    const list = [
      result("c3"),
      result("f1", { passed: false, certificateCode: null }),
      result("c2"),
      result("e1", { certificateCode: "" }),
      result("n1", { certificateCode: null }),
      result("f2", { passed: false, certificateCode: "VLR-2026-ODDCODE0" }),
      result("c1"),
    ];
    expect(certificatesOf(list).map((r) => r.id)).toEqual(["c3", "c2", "c1"]);
  });

  it("gives none for a student with only failed or code-less results", () => {
    expect(certificatesOf([result("f", { passed: false }), result("n", { certificateCode: null })])).toEqual([]);
  });
});

describe("selectedCertificate", () => {
  const list = [result("a"), result("b")];
  it.each([
    ["b", "b"],
    [null, "a"],
    ["gone", "a"],
  ])("selection %s shows %s", (selected, shown) => {
    expect(selectedCertificate(list, selected)?.id).toBe(shown);
  });
  it("shows nothing without certificates", () => {
    expect(selectedCertificate([], "a")).toBeNull();
  });
});

describe("certificateVerifyLink", () => {
  const base = "https://verify.example";
  it.each([
    ["VLR-2026-0A1B2C3D", "https://verify.example/verify/?code=VLR-2026-0A1B2C3D"],
    ["a b&c=d/é", "https://verify.example/verify/?code=a%20b%26c%3Dd%2F%C3%A9"],
    ["-_.!~*'()", "https://verify.example/verify/?code=-_.!~*'()"],
  ])("%s", (code, link) => {
    expect(certificateVerifyLink(code, base)).toBe(link);
  });

  it("gives no link for a code without a UTF-8 form", () => {
    expect(certificateVerifyLink("VLR-\uD800", base)).toBeNull();
  });

  it("uses the built-in verification address by default", () => {
    expect(certificateVerifyLink("VLR-2026-0A1B2C3D")).toBe("https://verify.velmoran.example/verify/?code=VLR-2026-0A1B2C3D");
  });
});

describe("certificateQrImage", () => {
  it("draws the link as a PNG of the certificate's size", async () => {
    const url = await certificateQrImage("VLR-2026-0A1B2C3D");
    expect(url).toMatch(/^data:image\/png;base64,/);
    const png = Buffer.from(url!.slice(url!.indexOf(",") + 1), "base64");
    // The PNG header's width and height.
    expect([png.readUInt32BE(16), png.readUInt32BE(20)]).toEqual([CERTIFICATE_QR_OPTIONS.width, CERTIFICATE_QR_OPTIONS.width]);
  });

  it("gives no image instead of throwing for a code that cannot be encoded", async () => {
    await expect(certificateQrImage("\uDC00")).resolves.toBeNull();
  });
});
