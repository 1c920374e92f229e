import { useState } from "react";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { CloudAccountForm, EMPTY_CLOUD_FIELDS, type CloudFormFields, type CloudFormMode } from "./CloudAccountForm";

/** The form with its fields held as the settings screen holds them. */
function Harness({ onSubmit, busy = false, error: firstError = null }: { onSubmit: () => void; busy?: boolean; error?: string | null }) {
  const [mode, setMode] = useState<CloudFormMode>("login");
  const [error, setError] = useState(firstError);
  const [fields, setFields] = useState<CloudFormFields>({ apiBaseUrl: "https://cloud.test", ...EMPTY_CLOUD_FIELDS });
  return (
    <CloudAccountForm
      mode={mode}
      onModeChange={setMode}
      fields={fields}
      onFieldsChange={(changes) => setFields((current) => ({ ...current, ...changes }))}
      busy={busy}
      error={error}
      onBlocked={setError}
      onSubmit={onSubmit}
    />
  );
}

const input = (label: string | RegExp) => screen.getByLabelText(label) as HTMLInputElement;
const submitButton = () => screen.getByRole("button", { name: /Sign In & Register Device|Register & Link Device|Connecting/ });

function setup(props: { busy?: boolean; error?: string | null } = {}) {
  const onSubmit = vi.fn();
  render(<Harness onSubmit={onSubmit} {...props} />);
  return { onSubmit, user: userEvent.setup() };
}

describe("the cloud account form", () => {
  it.each([
    [
      "Sign In",
      ["Cloud Server URL", "Username", "Password"],
      "Enter username",
      "Sign In & Register Device",
    ],
    [
      "Create Cloud Account",
      ["Cloud Server URL", "Full Name", "Username (Auto-generated from Name & Mobile)", "Email", "Mobile Number", "Password"],
      "Auto-filled from Name & Mobile",
      "Register & Link Device",
    ],
  ])("in %s mode shows its fields in order, its placeholder and its button", async (modeLabel, labels, placeholder, submit) => {
    const { user } = setup();
    await user.click(screen.getByRole("button", { name: modeLabel }));
    expect(screen.getByRole("button", { name: modeLabel }).getAttribute("aria-pressed")).toBe("true");
    expect([...document.querySelectorAll("label")].map((l) => l.textContent)).toEqual(labels);
    expect(input(/^Username/).placeholder).toBe(placeholder);
    expect(submitButton().textContent).toBe(submit);
  });

  it("builds the username from name and mobile in register mode, where it cannot be typed into", async () => {
    const { user } = setup();
    await user.type(input("Username"), "typed-name");
    await user.type(input("Password"), "secret1");
    await user.click(screen.getByRole("button", { name: "Create Cloud Account" }));
    // Kept from login mode until the name or the mobile number changes.
    expect(input(/^Username/).value).toBe("typed-name");
    expect(input(/^Username/).readOnly).toBe(true);
    await user.type(input(/^Username/), "xyz");
    expect(input(/^Username/).value).toBe("typed-name");

    await user.type(input("Full Name"), "Asha Verma");
    expect(input(/^Username/).value).toBe("ASHA");
    await user.type(input("Mobile Number"), "+91 98765-43210");
    expect(input(/^Username/).value).toBe("ASHA3210");

    // Switching keeps every field as typed.
    await user.click(screen.getByRole("button", { name: "Sign In" }));
    expect([input("Username").value, input("Password").value]).toEqual(["ASHA3210", "secret1"]);
    await user.click(screen.getByRole("button", { name: "Create Cloud Account" }));
    expect([input("Full Name").value, input("Mobile Number").value]).toEqual(["Asha Verma", "+91 98765-43210"]);
  });

  it("keeps the register button disabled while the suggested username is empty", async () => {
    const { user, onSubmit } = setup();
    await user.click(screen.getByRole("button", { name: "Create Cloud Account" }));
    await user.type(input("Full Name"), "सुनील कुमार");
    await user.type(input("Email"), "sunil@example.com");
    await user.type(input("Password"), "secret1");
    expect(input(/^Username/).value).toBe("");
    expect(submitButton().hasAttribute("disabled")).toBe(true);
    await user.type(input("Mobile Number"), "12");
    expect(input(/^Username/).value).toBe("0012");
    await user.click(submitButton());
    expect(onSubmit).toHaveBeenCalledTimes(1);
  });

  it("leaves the checks to the web view's form validation", async () => {
    const { user, onSubmit } = setup();
    expect(input("Cloud Server URL").type).toBe("url");
    expect(input("Password").minLength).toBe(6);
    await user.click(screen.getByRole("button", { name: "Create Cloud Account" }));
    expect([input("Email").type, input("Mobile Number").type, input("Mobile Number").maxLength]).toEqual(["email", "tel", 15]);
    expect([...document.querySelectorAll("input")].every((field) => field.required)).toBe(true);

    await user.click(screen.getByRole("button", { name: "Sign In" }));
    await user.type(input("Username"), "asha");
    await user.type(input("Password"), "secret1");
    await user.clear(input("Cloud Server URL"));
    await user.type(input("Cloud Server URL"), "cloud.test");
    await user.click(submitButton());
    expect(onSubmit).not.toHaveBeenCalled();
    await user.clear(input("Cloud Server URL"));
    await user.type(input("Cloud Server URL"), "http://127.0.0.1:8080");
    await user.click(submitButton());
    expect(onSubmit).toHaveBeenCalledTimes(1);
  });

  it("shows the first blocked field's own message in the error line, in place of an older error", async () => {
    const { user, onSubmit } = setup({ error: "Cloud server URL must use HTTPS (HTTP is only allowed for localhost/127.0.0.1)." });
    // Custom messages tell the fields apart: the test DOM gives every failing check the same text.
    input("Username").setCustomValidity("Username refused.");
    input("Password").setCustomValidity("Password refused.");
    await user.click(submitButton());
    expect(screen.getByRole("alert").textContent).toBe("Username refused.");

    input("Username").setCustomValidity("");
    await user.type(input("Username"), "asha");
    await user.type(input("Password"), "secret1{Enter}");
    expect(screen.getByRole("alert").textContent).toBe("Password refused.");

    input("Password").setCustomValidity("");
    await user.clear(input("Cloud Server URL"));
    await user.type(input("Cloud Server URL"), "cloud.test");
    await user.click(submitButton());
    expect(input("Cloud Server URL").validity.typeMismatch).toBe(true);
    expect(screen.getByRole("alert").textContent).toBe(input("Cloud Server URL").validationMessage);
    expect(onSubmit).not.toHaveBeenCalled();
  });

  it("shows the error as text and disables the button while busy", () => {
    setup({ busy: true, error: "<b>Login failed (HTTP 401 Unauthorized)</b>" });
    expect(screen.getByRole("alert").textContent).toBe("<b>Login failed (HTTP 401 Unauthorized)</b>");
    expect(submitButton().textContent).toBe("Connecting...");
    expect(submitButton().hasAttribute("disabled")).toBe(true);
  });
});
