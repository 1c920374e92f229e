import { describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { GUEST_PROFILE } from "../app/rootModel";
import type { StudentProfile } from "../app/types";
import { StudentProfilesScreen, type StudentProfilesScreenProps } from "./StudentProfilesScreen";
import { deferred } from "../app/testing/deferred";

const profile = (changes: Partial<StudentProfile>): StudentProfile => ({ ...GUEST_PROFILE, ...changes });

const ASHA = profile({
  id: "p-1",
  displayName: "Asha Verma",
  email: "asha@example.com",
  state: "Bihar",
  district: "Patna",
  city: "Danapur",
  pinCode: "801503",
  country: "India",
  preferredLanguage: "hi",
  targetWpm: 30,
  isActive: true,
});
const RAVI = profile({ id: "p-2", displayName: "ravi kumar", mobileNo: "+91 98765-43210", state: "Orissa", isActive: false });


function renderScreen(changes: Partial<StudentProfilesScreenProps> = {}) {
  const props: StudentProfilesScreenProps = {
    profiles: [ASHA, RAVI],
    activeProfile: ASHA,
    cloudStudentCode: null,
    onCreateProfile: vi.fn(async () => undefined),
    onUpdateProfile: vi.fn(async () => undefined),
    onSwitchProfile: vi.fn(async () => undefined),
    onDeleteProfile: vi.fn(async () => undefined),
    ...changes,
  };
  const view = render(<StudentProfilesScreen {...props} />);
  return { props, rerender: (next: Partial<StudentProfilesScreenProps>) => view.rerender(<StudentProfilesScreen {...props} {...next} />) };
}

const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement & HTMLSelectElement;
const row = (id: string) => document.querySelector(`[data-profile-id="${id}"]`) as HTMLElement;
/** Waits until no operation is under way (the submit button is usable again). */
const waitForIdle = () =>
  waitFor(() => expect((screen.getByRole("button", { name: /Create Profile|Save Changes/ }) as HTMLButtonElement).disabled).toBe(false));
const formValues = () => ["Student Name", "Email Address", "Phone Number", "State"].map((label) => field(label).value);

describe("StudentProfilesScreen view", () => {
  it("shows the active profile, the list and the rules of each row", () => {
    renderScreen({ cloudStudentCode: "CLOUD001" });
    expect(screen.getByTestId("active-avatar").textContent).toBe("A");
    expect(screen.getByRole("heading", { name: "Asha Verma" })).toBeTruthy();
    expect(screen.getByText("Active Profile")).toBeTruthy();
    // No phone of its own, so the active profile shows the account's code; the other row never does.
    expect(screen.getByTestId("active-code").textContent).toBe("CLOUD001");
    expect(screen.getAllByText("asha@example.com • Bihar")).toHaveLength(2);
    expect(screen.getByText("Local Student Profiles (2)")).toBeTruthy();

    const asha = within(row("p-1"));
    expect(asha.getByText("CLOUD001")).toBeTruthy();
    expect(asha.getByText("Active")).toBeTruthy();
    expect(asha.queryByRole("button", { name: "Switch" })).toBeNull();
    const ravi = within(row("p-2"));
    expect(ravi.getByText("RAVI3210")).toBeTruthy();
    expect(ravi.getByText("+91 98765-43210 • Orissa")).toBeTruthy();
    expect(ravi.getByRole("button", { name: "Switch" })).toBeTruthy();
    const del = ravi.getByRole("button", { name: "Delete profile" }) as HTMLButtonElement;
    expect([del.disabled, del.title]).toEqual([false, "Delete profile"]);
  });

  it("falls back to the placeholder texts and guards the last profile", () => {
    const bare = profile({ id: "p-9", displayName: "", isActive: true });
    renderScreen({ profiles: [bare], activeProfile: bare });
    expect(screen.getByTestId("active-avatar").textContent).toBe("");
    expect(screen.getByTestId("active-code").textContent).toBe("XXXX0000");
    expect(screen.getByText("No contact details added yet")).toBeTruthy();
    expect(screen.getByText("No contact details added")).toBeTruthy();
    expect(screen.getByText("Local Student Profiles (1)")).toBeTruthy();
    const del = screen.getByRole("button", { name: "Delete profile" }) as HTMLButtonElement;
    expect([del.disabled, del.title]).toEqual([true, "At least one student profile is required"]);
  });
});

describe("StudentProfilesScreen form", () => {
  it("creates a profile with the form's values and empties the form", async () => {
    const user = userEvent.setup({ delay: null });
    const pending = deferred();
    const { props } = renderScreen({ onCreateProfile: vi.fn(() => pending.promise) });
    expect(screen.getByText("Add Student Profile")).toBeTruthy();
    await user.type(field("Student Name"), " Meera ");
    await user.click(field("Email Address"));
    await user.paste("meera@example.com");
    await user.type(field("Phone Number"), "12345678901234567");
    await user.selectOptions(field("State"), "Kerala");
    await user.click(screen.getByRole("button", { name: "Create Profile" }));

    expect(props.onCreateProfile).toHaveBeenCalledWith({
      displayName: " Meera ",
      email: "meera@example.com",
      mobileNo: "123456789012345",
      country: "",
      state: "Kerala",
      district: "",
      city: "",
      pinCode: "",
      preferredLanguage: "en",
      targetWpm: 35,
      makeActive: true,
    });
    // Busy: one operation at a time; the fields and "Edit Active Profile" stay usable.
    for (const name of ["Create Profile", "Switch", "Edit", "Delete profile"]) {
      for (const button of screen.getAllByRole("button", { name }) as HTMLButtonElement[]) expect(button.disabled).toBe(true);
    }
    expect((screen.getByRole("button", { name: "Edit Active Profile" }) as HTMLButtonElement).disabled).toBe(false);
    await act(async () => pending.resolve());
    expect(formValues()).toEqual(["", "", "", ""]);
    expect((screen.getByRole("button", { name: "Create Profile" }) as HTMLButtonElement).disabled).toBe(false);
  });

  it("stops an empty name and an ill-formed e-mail address before the handler", async () => {
    const user = userEvent.setup({ delay: null });
    const { props } = renderScreen();
    await user.click(screen.getByRole("button", { name: "Create Profile" }));
    await user.type(field("Student Name"), "Meera");
    await user.click(field("Email Address"));
    await user.paste("not-an-address");
    await user.click(screen.getByRole("button", { name: "Create Profile" }));
    expect(props.onCreateProfile).not.toHaveBeenCalled();
    expect(field("Student Name").maxLength).toBe(60);
  });

  it("shows a failure's text, keeps the form and clears the text when the next operation starts", async () => {
    const user = userEvent.setup({ delay: null });
    const onCreateProfile = vi
      .fn()
      .mockRejectedValueOnce("Display name must be between 1 and 60 characters.")
      .mockRejectedValueOnce(new Error("Failed to insert student profile: disk I/O error"));
    const { props } = renderScreen({ onCreateProfile, onSwitchProfile: vi.fn(() => new Promise<void>(() => undefined)) });
    await user.type(field("Student Name"), "   ");
    await user.click(screen.getByRole("button", { name: "Create Profile" }));
    expect((await screen.findByRole("alert")).textContent).toBe("Display name must be between 1 and 60 characters.");
    expect(formValues()).toEqual(["   ", "", "", ""]);
    await user.click(screen.getByRole("button", { name: "Create Profile" }));
    await screen.findByText("Failed to insert student profile: disk I/O error");
    await waitForIdle();
    await user.click(screen.getByRole("button", { name: "Switch" }));
    expect(props.onSwitchProfile).toHaveBeenCalledWith("p-2");
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("shows the web view's message for a blocked submission in place of an older failure", async () => {
    const user = userEvent.setup({ delay: null });
    const onCreateProfile = vi.fn().mockRejectedValueOnce("Display name must be between 1 and 60 characters.");
    const { props } = renderScreen({ onCreateProfile });
    await user.type(field("Student Name"), "   ");
    await user.click(screen.getByRole("button", { name: "Create Profile" }));
    expect((await screen.findByRole("alert")).textContent).toBe("Display name must be between 1 and 60 characters.");
    await waitForIdle();

    await user.clear(field("Student Name"));
    await user.click(screen.getByRole("button", { name: "Create Profile" }));
    expect(screen.getByRole("alert").textContent).toBe(field("Student Name").validationMessage);
    expect(field("Student Name").validationMessage).not.toBe("");

    // The first failing field's message: a custom one tells the e-mail field apart here.
    await user.type(field("Student Name"), "Meera");
    field("Email Address").setCustomValidity("E-mail refused.");
    await user.type(field("Phone Number"), "12{Enter}");
    expect(screen.getByRole("alert").textContent).toBe("E-mail refused.");
    expect(props.onCreateProfile).toHaveBeenCalledTimes(1);
  });

  it("edits a profile and sends back what the form does not show", async () => {
    const user = userEvent.setup({ delay: null });
    const { props } = renderScreen();
    await user.click(within(row("p-2")).getByRole("button", { name: "Edit" }));
    expect(screen.getByText("Edit Student Profile")).toBeTruthy();
    // A stored state outside the list stays chosen, right after "Select State".
    expect(formValues()).toEqual(["ravi kumar", "", "+91 98765-43210", "Orissa"]);
    const options = [...field("State").options].map((o) => o.value);
    expect(options.slice(0, 3)).toEqual(["", "Orissa", "Andaman and Nicobar Islands"]);

    await user.click(screen.getByRole("button", { name: "Edit Active Profile" }));
    expect(formValues()).toEqual(["Asha Verma", "asha@example.com", "", "Bihar"]);
    await user.clear(field("Email Address"));
    await user.click(screen.getByRole("button", { name: "Save Changes" }));
    expect(props.onUpdateProfile).toHaveBeenCalledWith({
      id: "p-1",
      displayName: "Asha Verma",
      email: "",
      mobileNo: "",
      country: "India",
      state: "Bihar",
      district: "Patna",
      city: "Danapur",
      pinCode: "801503",
      preferredLanguage: "hi",
      targetWpm: 30,
    });
    await screen.findByText("Add Student Profile");
    expect(formValues()).toEqual(["", "", "", ""]);
  });

  it("sends an unlisted state back unchanged and cancels back to add mode", async () => {
    const user = userEvent.setup({ delay: null });
    const { props } = renderScreen();
    await user.click(within(row("p-2")).getByRole("button", { name: "Edit" }));
    await user.click(screen.getByRole("button", { name: "Save Changes" }));
    expect(props.onUpdateProfile).toHaveBeenCalledWith(expect.objectContaining({ id: "p-2", state: "Orissa" }));
    await screen.findByText("Add Student Profile");

    await user.click(within(row("p-2")).getByRole("button", { name: "Edit" }));
    await user.click(screen.getByRole("button", { name: "Cancel" }));
    expect(screen.getByText("Add Student Profile")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Cancel" })).toBeNull();
    expect(formValues()).toEqual(["", "", "", ""]);
  });

  it("keeps an edit started while an earlier save was under way, and ignores a second submit", async () => {
    const user = userEvent.setup({ delay: null });
    const pending = deferred();
    const { props } = renderScreen({ onUpdateProfile: vi.fn(() => pending.promise) });
    await user.click(within(row("p-2")).getByRole("button", { name: "Edit" }));
    const form = screen.getByRole("form", { name: "Student profile form" });
    fireEvent.submit(form);
    fireEvent.submit(form);
    expect(props.onUpdateProfile).toHaveBeenCalledTimes(1);

    await user.click(screen.getByRole("button", { name: "Edit Active Profile" }));
    await act(async () => pending.resolve());
    expect(screen.getByText("Edit Student Profile")).toBeTruthy();
    expect(formValues()).toEqual(["Asha Verma", "asha@example.com", "", "Bihar"]);
  });

  it.each([
    ["Delete profile", "onDeleteProfile"],
    ["Switch", "onSwitchProfile"],
  ] as const)("the second click of a double click on %s never reaches the row that moves under it", async (name, callback) => {
    const MEERA = profile({ id: "p-3", displayName: "Meera", isActive: false });
    const { props, rerender } = renderScreen({ profiles: [ASHA, RAVI, MEERA] });
    fireEvent.click(within(row("p-2")).getByRole("button", { name }), { detail: 1 });
    await waitForIdle();
    rerender({ profiles: [ASHA, MEERA] });
    fireEvent.click(within(row("p-3")).getByRole("button", { name }), { detail: 2 });
    await waitForIdle();
    expect(props[callback]).toHaveBeenCalledExactlyOnceWith("p-2");
  });

  it("empties the form when the edited profile is deleted, and only then", async () => {
    const user = userEvent.setup({ delay: null });
    const { props, rerender } = renderScreen();
    await user.click(within(row("p-2")).getByRole("button", { name: "Edit" }));
    await user.click(within(row("p-1")).getByRole("button", { name: "Delete profile" }));
    expect(props.onDeleteProfile).toHaveBeenCalledWith("p-1");
    await waitForIdle();
    await user.click(within(row("p-2")).getByRole("button", { name: "Switch" }));
    // A reloaded list redraws the list and leaves the form alone.
    await waitForIdle();
    rerender({ profiles: [{ ...RAVI, isActive: true }, { ...ASHA, isActive: false }], activeProfile: { ...RAVI, isActive: true } });
    expect(formValues()).toEqual(["ravi kumar", "", "+91 98765-43210", "Orissa"]);

    await user.click(within(row("p-2")).getByRole("button", { name: "Delete profile" }));
    expect(props.onDeleteProfile).toHaveBeenLastCalledWith("p-2");
    await screen.findByText("Add Student Profile");
    expect(formValues()).toEqual(["", "", "", ""]);
  });

  it("keeps the keyboard's focus through edits, saves, switches and deletes", async () => {
    const user = userEvent.setup({ delay: null });
    const create = deferred<void>();
    const switching = deferred<void>();
    const removing = deferred<void>();
    const { rerender } = renderScreen({
      onCreateProfile: vi.fn(() => create.promise),
      onSwitchProfile: vi.fn(() => switching.promise),
      onDeleteProfile: vi.fn(() => removing.promise),
    });
    // The web view drops the focus of a button that becomes disabled; jsdom does not, so it is dropped here.
    const dropFocus = () => (document.activeElement as HTMLElement).blur();

    await user.click(within(row("p-2")).getByRole("button", { name: "Edit" }));
    expect(document.activeElement).toBe(field("Student Name"));
    await user.click(screen.getByRole("button", { name: "Cancel" }));

    await user.type(field("Student Name"), "Meena");
    const submit = screen.getByRole("button", { name: "Create Profile" });
    submit.focus();
    await user.keyboard("{Enter}");
    dropFocus();
    await act(async () => create.resolve());
    await waitForIdle();
    expect(document.activeElement).toBe(submit);

    // Switch leaves the row without its Switch button: the row's next control takes the focus.
    within(row("p-2")).getByRole("button", { name: "Switch" }).focus();
    await user.keyboard("{Enter}");
    dropFocus();
    rerender({ profiles: [{ ...ASHA, isActive: false }, { ...RAVI, isActive: true }], activeProfile: { ...RAVI, isActive: true } });
    await act(async () => switching.resolve());
    await waitForIdle();
    expect(document.activeElement).toBe(within(row("p-2")).getByRole("button", { name: "Edit" }));

    // A deleted row takes its buttons with it: the list's first control takes the focus.
    within(row("p-1")).getByRole("button", { name: "Delete profile" }).focus();
    await user.keyboard("{Enter}");
    dropFocus();
    rerender({ profiles: [{ ...RAVI, isActive: true }], activeProfile: { ...RAVI, isActive: true } });
    await act(async () => removing.resolve());
    await waitForIdle();
    expect(document.activeElement).toBe(within(row("p-2")).getByRole("button", { name: "Edit" }));
  });

  it("moves the focus on to the next row after a delete, to the one before after the last", async () => {
    const user = userEvent.setup({ delay: null });
    const MEENA = profile({ id: "p-3", displayName: "Meena Das", isActive: false });
    let removing = deferred<void>();
    const { rerender } = renderScreen({ profiles: [ASHA, RAVI, MEENA], onDeleteProfile: vi.fn(() => removing.promise) });
    const remove = async (id: string, left: StudentProfile[]) => {
      removing = deferred<void>();
      await user.click(within(row(id)).getByRole("button", { name: "Delete profile" }));
      // The web view drops the focus of a button that becomes disabled; jsdom does not, so it is dropped here.
      (document.activeElement as HTMLElement).blur();
      rerender({ profiles: left });
      await act(async () => removing.resolve());
      await waitForIdle();
    };
    await remove("p-2", [ASHA, MEENA]);
    expect(document.activeElement).toBe(within(row("p-3")).getByRole("button", { name: "Switch" }));
    await remove("p-3", [ASHA]);
    expect(document.activeElement).toBe(within(row("p-1")).getByRole("button", { name: "Edit" }));
  });

  it("renders stored texts as text", () => {
    const odd = profile({ id: "p-3", displayName: "<b>x</b>", email: "<img src=x onerror=alert(1)>", isActive: false });
    renderScreen({ profiles: [ASHA, odd] });
    expect(within(row("p-3")).getByText("<b>x</b>")).toBeTruthy();
    expect(document.querySelector("img, b")).toBeNull();
  });
});
