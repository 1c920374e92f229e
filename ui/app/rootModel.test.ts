import { describe, expect, it } from "vitest";
import {
  GUEST_PROFILE,
  activeProfileOf,
  nextPreviewIdNumber,
  previewCreateProfile,
  previewDeleteProfile,
  previewSwitchProfile,
  previewUpdateProfile,
  shownStudentName,
} from "./rootModel";
import type { StudentProfile } from "./types";

const profile = (id: string, displayName: string, isActive = false): StudentProfile => ({
  ...GUEST_PROFILE,
  id,
  displayName,
  isActive,
});

describe("active profile", () => {
  it("is the first marked active, else the first, else the guest", () => {
    expect(activeProfileOf([profile("a", "A"), profile("b", "B", true), profile("c", "C", true)]).id).toBe("b");
    expect(activeProfileOf([profile("a", "A"), profile("b", "B")]).id).toBe("a");
    expect(activeProfileOf([])).toBe(GUEST_PROFILE);
  });
});

describe("shown student name", () => {
  const guest = GUEST_PROFILE;
  const demo = profile("d", "Demo Learner");
  it.each([
    ["guest without cloud", guest, null, null, null, "Guest Student"],
    ["guest, cloud user with first name, no code", guest, "learner01", "Demo", null, "learner01"],
    ["guest, cloud user with first name and code", guest, "learner01", "Demo", "DEMO0001", "DEMO (DEMO0001)"],
    ["guest, cloud user without first name, with code", guest, "learner01", null, "C1", "LEARNER01 (C1)"],
    ["own profile with code", demo, "learner01", "Someone", "DEMO1234", "DEMO (DEMO1234)"],
    ["own profile, cloud user without code", demo, "learner01", "Someone", null, "Demo Learner"],
    ["own profile without cloud user but a stale code", demo, null, null, "X1", "Demo Learner"],
    ["blank-only name with code", profile("b", "   "), "u", null, "C", "    (C)"],
  ])("%s", (_what, active, cloudUsername, cloudFirstName, cloudStudentCode, expected) => {
    expect(shownStudentName(active, { cloudUsername, cloudFirstName, cloudStudentCode })).toBe(expected);
  });
});

describe("Web Preview profile operations", () => {
  it("creates a trimmed profile first, as the only active one", () => {
    const list = [profile("preview-guest", "Guest Student", true)];
    const created = previewCreateProfile(
      list,
      { displayName: "  Asha  ", email: " a@x ", state: " MP ", preferredLanguage: "hi", targetWpm: 40, makeActive: true },
      1,
    );
    expect(created.map((p) => [p.id, p.isActive])).toEqual([
      ["preview-1", true],
      ["preview-guest", false],
    ]);
    expect(created[0]).toMatchObject({
      displayName: "Asha",
      email: "a@x",
      mobileNo: "",
      state: "MP",
      city: "",
      preferredLanguage: "hi",
      targetWpm: 40,
      avatarKey: "default",
      userId: null,
    });
  });

  it("never issues an id twice, also after a deletion", () => {
    let highest = 0;
    let list: StudentProfile[] = [GUEST_PROFILE];
    const create = (name: string) => {
      highest = nextPreviewIdNumber(list, highest);
      list = previewCreateProfile(list, { displayName: name, preferredLanguage: "en", targetWpm: 35 }, highest);
    };
    create("one");
    create("two");
    list = previewDeleteProfile(list, "preview-2");
    create("three");
    list = previewDeleteProfile(list, "preview-1");
    create("four");
    expect(list.map((p) => p.id)).toEqual(["preview-4", "preview-3", "preview-guest"]);
    expect(nextPreviewIdNumber([profile("preview-9", "x")], 2)).toBe(10);
  });

  it("updates only the named profile, keeping absent contact fields", () => {
    const list = [
      { ...profile("a", "A", true), email: "old@x", city: "Pune" },
      profile("b", "B"),
    ];
    const updated = previewUpdateProfile(list, {
      id: "a",
      displayName: " New ",
      email: " new@x ",
      city: null,
      preferredLanguage: "hi",
      targetWpm: 50,
    });
    expect(updated[0]).toMatchObject({ id: "a", displayName: "New", email: "new@x", city: "Pune", isActive: true, targetWpm: 50 });
    expect(updated[1]).toBe(list[1]);
  });

  it("switches the active flag to exactly the chosen profile", () => {
    const list = [profile("a", "A", true), profile("b", "B")];
    expect(previewSwitchProfile(list, "b").map((p) => p.isActive)).toEqual([false, true]);
  });

  it("deletes, keeps the only profile, and activates the first remaining one", () => {
    const only = [profile("a", "A", true)];
    expect(previewDeleteProfile(only, "a")).toEqual(only);
    const list = [profile("a", "A", true), profile("b", "B"), profile("c", "C")];
    expect(previewDeleteProfile(list, "a").map((p) => [p.id, p.isActive])).toEqual([
      ["b", true],
      ["c", false],
    ]);
    expect(previewDeleteProfile(list, "c").map((p) => [p.id, p.isActive])).toEqual([
      ["a", true],
      ["b", false],
    ]);
  });
});
