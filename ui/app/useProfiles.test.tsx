import { act, renderHook } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { GUEST_NOT_SAVED_MESSAGE } from "./guest";
import { GUEST_PROFILE } from "./rootModel";
import { useProfiles } from "./useProfiles";

const api = vi.hoisted(() => ({
  createStudentProfile: vi.fn(),
  deleteStudentProfile: vi.fn(),
  listStudentProfiles: vi.fn(),
  setActiveStudentProfile: vi.fn(),
  updateStudentProfile: vi.fn(),
}));
vi.mock("./commandApi", () => api);

describe("profiles inside the desktop shell while only the guest placeholder is known", () => {
  beforeEach(() => {
    for (const fn of Object.values(api)) fn.mockReset();
  });

  it.each([
    ["update", (p: ReturnType<typeof useProfiles>) => p.update({ id: GUEST_PROFILE.id, displayName: "Asha", preferredLanguage: "en", targetWpm: 35 })],
    ["switch", (p: ReturnType<typeof useProfiles>) => p.switchTo(GUEST_PROFILE.id)],
    ["delete", (p: ReturnType<typeof useProfiles>) => p.remove(GUEST_PROFILE.id)],
  ])("refuses to %s the guest without calling the core", async (_name, act_) => {
    const { result } = renderHook(() => useProfiles(true));
    await act(async () => {
      await expect(act_(result.current)).rejects.toThrow(GUEST_NOT_SAVED_MESSAGE);
    });
    expect(api.updateStudentProfile).not.toHaveBeenCalled();
    expect(api.setActiveStudentProfile).not.toHaveBeenCalled();
    expect(api.deleteStudentProfile).not.toHaveBeenCalled();
  });
});
