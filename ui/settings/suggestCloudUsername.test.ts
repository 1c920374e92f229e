import { describe, expect, it } from "vitest";
import { suggestCloudUsername } from "./suggestCloudUsername";

describe("suggestCloudUsername", () => {
  it.each([
    ["ab cd", "", "ABXX"],
    ["abcdef", "12345", "ABCD2345"],
    ["x'yz q", "+91 98-76", "XYZX9876"],
    ["सुनील कुमार", "12", "0012"],
    ["", "", ""],
    ["  ravi   kumar  ", "98765 43210", "RAVI3210"],
    ["Ravi", "", "RAVI"],
    ["\tMo\u00efra\u00a0Das", "7", "MORA0007"],
    ["सुनील", "", ""],
    ["", "98765", "8765"],
    ["123 Asha", "abc", ""],
  ])("%j with mobile %j gives %j", (fullName, mobile, username) => {
    expect(suggestCloudUsername(fullName, mobile)).toBe(username);
  });
});
