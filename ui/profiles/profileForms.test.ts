import { describe, expect, it } from "vitest";
import { GUEST_PROFILE } from "../app/rootModel";
import type { StudentProfile } from "../app/types";
import { HI } from "../typing/testing/hindiTexts";
import {
  INDIAN_STATES,
  avatarLetter,
  buildCreateInput,
  buildUpdateInput,
  contactLine,
  deriveStudentCode,
  shownStudentCode,
  stateOptions,
} from "./profileForms";

const profile = (changes: Partial<StudentProfile>): StudentProfile => ({ ...GUEST_PROFILE, ...changes });

describe("deriveStudentCode", () => {
  it.each<[string | null | undefined, string | null | undefined, string]>([
    ["ab", "12", "ABXX0012"],
    ["", undefined, "XXXX0000"],
    [null, null, "XXXX0000"],
    [`${HI.priya} ${HI.raam}`, "9876543210", "XXXX3210"],
    ["  asha verma", "", "ASHA0000"],
    ["Rajesh Kumar", "", "RAJE0000"],
    ["a-b.c d", "", "ABCX0000"],
    ["ab\tcd ef", "", "ABCD0000"],
    ["Asha", "+91 98765-43210", "ASHA3210"],
    ["Asha", "n/a", "ASHA0000"],
    ["Éva Ødegaard", "7", "VAXX0007"],
  ])("name %j, phone %j gives %s", (name, phone, code) => {
    expect(deriveStudentCode(name, phone)).toBe(code);
  });
});

describe("shownStudentCode", () => {
  const noPhone = profile({ displayName: "Demo Learner", mobileNo: "  " });
  const withPhone = profile({ displayName: "Demo Learner", mobileNo: "98765 43210" });
  const lettersOnly = profile({ displayName: "Demo Learner", mobileNo: "none" });
  it.each<[string, StudentProfile, boolean, string | null, string]>([
    ["active, blank phone, cloud code", noPhone, true, "DEMO1234", "DEMO1234"],
    ["active, blank phone, no account", noPhone, true, null, "DEMO0000"],
    ["active, blank phone, empty cloud code", noPhone, true, "", "DEMO0000"],
    ["active with a phone number", withPhone, true, "DEMO1234", "DEMO3210"],
    ["active, phone without digits", lettersOnly, true, "DEMO1234", "DEMO0000"],
    ["not active", noPhone, false, "DEMO1234", "DEMO0000"],
  ])("%s", (_, shown, active, cloud, code) => {
    expect(shownStudentCode(shown, active, cloud)).toBe(code);
  });
});

describe("contactLine", () => {
  it.each<[Partial<StudentProfile>, string]>([
    [{}, ""],
    [{ state: "Bihar" }, "Bihar"],
    [{ email: "a@b.in", state: "Goa" }, "a@b.in • Goa"],
    [{ email: "a@b.in", mobileNo: "98765", state: "Goa" }, "a@b.in • 98765 • Goa"],
    [{ mobileNo: "98765", country: "India", city: "Patna" }, "98765"],
  ])("%j reads %j", (changes, line) => {
    expect(contactLine(profile(changes))).toBe(line);
  });
});

describe("avatarLetter", () => {
  it.each<[string | null | undefined, string]>([
    ["asha", "A"],
    ["  ravi", "R"],
    ["", ""],
    ["   ", ""],
    [null, ""],
    [HI.priya, HI.priya[0]],
    ["\u{1D4D0}bc", "\u{1D4D0}"],
  ])("%j gives %j", (name, letter) => {
    expect(avatarLetter(name)).toBe(letter);
  });
});

describe("stateOptions", () => {
  it("offers Select State and the 36 names in order", () => {
    const options = stateOptions("");
    expect(options[0]).toEqual({ value: "", label: "Select State" });
    expect(options.slice(1).map((o) => o.value)).toEqual(INDIAN_STATES);
    expect(INDIAN_STATES).toHaveLength(36);
    expect([...INDIAN_STATES].sort()).toEqual(INDIAN_STATES);
  });

  it("keeps a listed state without an extra option", () => {
    expect(stateOptions("Kerala")).toHaveLength(37);
  });

  it("puts a stored state outside the list right after Select State", () => {
    const options = stateOptions("Orissa");
    expect(options).toHaveLength(38);
    expect(options[1]).toEqual({ value: "Orissa", label: "Orissa" });
  });
});

describe("form inputs", () => {
  const form = { displayName: "  Asha Verma ", email: "asha@example.com", mobileNo: " 98765 ", state: "" };

  it("creates with fixed values for the fields the form does not show, in field order", () => {
    const input = buildCreateInput(form);
    expect(Object.entries(input)).toEqual([
      ["displayName", "  Asha Verma "],
      ["email", "asha@example.com"],
      ["mobileNo", " 98765 "],
      ["country", ""],
      ["state", ""],
      ["district", ""],
      ["city", ""],
      ["pinCode", ""],
      ["preferredLanguage", "en"],
      ["targetWpm", 35],
      ["makeActive", true],
    ]);
  });

  const stored = profile({
    id: "p-7",
    country: "India",
    state: "Bihar",
    district: "Patna",
    city: "Danapur",
    pinCode: "801503",
    preferredLanguage: "hi",
    targetWpm: 42,
    avatarKey: "owl",
  });

  it.each<[string, StudentProfile[], Record<string, unknown>]>([
    [
      "keeps the stored fields the form does not show",
      [stored],
      { country: "India", district: "Patna", city: "Danapur", pinCode: "801503", preferredLanguage: "hi", targetWpm: 42 },
    ],
    [
      "falls back when the profile is gone from the list",
      [],
      { country: "", district: "", city: "", pinCode: "", preferredLanguage: "en", targetWpm: 35 },
    ],
  ])("an edit %s", (_, profiles, kept) => {
    const input = buildUpdateInput("p-7", { ...form, state: "Goa" }, profiles);
    expect(Object.keys(input)).toEqual([
      "id",
      "displayName",
      "email",
      "mobileNo",
      "country",
      "state",
      "district",
      "city",
      "pinCode",
      "preferredLanguage",
      "targetWpm",
    ]);
    expect(input).toEqual({
      id: "p-7",
      displayName: "  Asha Verma ",
      email: "asha@example.com",
      mobileNo: " 98765 ",
      state: "Goa",
      ...kept,
    });
  });
});
