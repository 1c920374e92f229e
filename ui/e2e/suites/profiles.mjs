// The profiles screen in Web Preview: its first view, and creating, editing, switching and deleting
// profiles in the root's in-memory list.
import { join } from "node:path";
import { expect, expectEqual, navButton, openPreview } from "../harness.mjs";

async function openProfiles(context, baseUrl) {
  const opened = await openPreview(context, baseUrl);
  await navButton(opened.page, "Student Profile").click();
  await opened.page.getByText("Stored locally in SQLite (works offline)", { exact: true }).waitFor();
  return opened;
}

const rows = (page) => page.getByRole("list", { name: "Local student profiles" }).getByRole("listitem");
const row = (page, name) => rows(page).filter({ hasText: name });
const rowNames = async (page) => rows(page).locator("p.truncate[title]").allTextContents();

/** Fails when the page is wider than the window: nothing of the screen may need a sideways scroll. */
async function expectNoSidewaysScroll(page, what) {
  const [scroll, client] = await page.locator("main").evaluate((el) => [el.scrollWidth, el.clientWidth]);
  expect(scroll <= client, `${what}: content ${scroll}px wide in ${client}px`);
}

export default async function profilesSuite({ context, baseUrl, check, artifacts }) {
  await check("profiles: the first view in Web Preview", async () => {
    const { page, problems } = await openProfiles(context, baseUrl);
    const main = page.locator("main");
    expect(await main.getByRole("heading", { name: "Guest Student" }).isVisible(), "active profile heading");
    for (const text of [
      "Active Profile",
      "GUES0000",
      "No contact details added yet",
      "Add Student Profile",
      "Local Student Profiles (1)",
      "Switch between students on this computer without losing progress",
      "No contact details added",
    ]) {
      expect(await main.getByText(text, { exact: true }).first().isVisible(), `"${text}" is not shown`);
    }
    for (const label of ["Student Name", "Email Address", "Phone Number", "State"]) {
      expect(await page.getByLabel(label, { exact: true }).isVisible(), `field "${label}"`);
    }
    expectEqual(await page.getByLabel("State").inputValue(), "", "no state chosen");
    expectEqual(await page.getByPlaceholder("e.g. 9876543210").count(), 1, "phone placeholder");
    const del = row(page, "Guest Student").getByRole("button", { name: "Delete profile" });
    expectEqual(
      [await del.isDisabled(), await del.getAttribute("title")],
      [true, "At least one student profile is required"],
      "delete of the only profile",
    );
    expectEqual(await row(page, "Guest Student").getByRole("button", { name: "Switch" }).count(), 0, "switch on the active row");
    await page.screenshot({ path: join(artifacts, "profiles-1200x800.png") });
    await expectNoSidewaysScroll(page, "1200x800");
    await page.setViewportSize({ width: 960, height: 640 });
    await expectNoSidewaysScroll(page, "960x640");
    await page.screenshot({ path: join(artifacts, "profiles-960x640.png") });
    expectEqual(problems, [], "problems");
    await page.close();
  });

  await check("profiles: create, edit, switch and delete in memory", async () => {
    const { page, problems } = await openProfiles(context, baseUrl);
    const main = page.locator("main");
    // An empty name is refused by the browser, whose message also stands in the form's error line.
    await main.getByRole("button", { name: "Create Profile" }).click();
    const [message, focused] = await page
      .getByLabel("Student Name")
      .evaluate((el) => [el.validationMessage, el === document.activeElement]);
    expect(message !== "" && focused, "the empty name neither has a message nor the focus");
    expectEqual(await main.getByRole("alert").textContent(), message, "error line for the empty name");
    await page.getByLabel("Student Name").fill("Meera Nair");
    await page.getByLabel("Phone Number").fill("+91 98765-43210");
    await page.getByLabel("State").selectOption("Kerala");
    await page.getByLabel("Student Name").press("Enter");

    await main.getByText("Local Student Profiles (2)").waitFor();
    expectEqual(await rowNames(page), ["Meera Nair", "Guest Student"], "rows after the creation");
    expect(await main.getByRole("heading", { name: "Meera Nair" }).isVisible(), "the new profile is active");
    expect(await main.getByText("+91 98765-43210 • Kerala").first().isVisible(), "contact line");
    expect(await row(page, "Meera Nair").getByText("MEER3210").isVisible(), "derived code on the row");
    expectEqual(await page.getByLabel("Student Name").inputValue(), "", "form emptied");
    const header = page.locator("header").getByRole("combobox", { name: "Switch Student Profile" });
    expectEqual(await header.locator("option:checked").innerText(), "Meera Nair", "header switcher follows");

    await row(page, "Guest Student").getByRole("button", { name: "Edit" }).click();
    await main.getByText("Edit Student Profile").waitFor();
    await page.getByLabel("Email Address").fill("guest@example.com");
    await page.getByLabel("State").selectOption("Goa");
    await main.getByRole("button", { name: "Save Changes" }).click();
    await main.getByText("Add Student Profile").waitFor();
    expect(await row(page, "Guest Student").getByText("guest@example.com • Goa").isVisible(), "edited row");

    await row(page, "Guest Student").getByRole("button", { name: "Switch" }).click();
    await main.getByRole("heading", { name: "Guest Student" }).waitFor();
    expectEqual(await row(page, "Guest Student").getByRole("button", { name: "Switch" }).count(), 0, "switched row");

    await row(page, "Meera Nair").getByRole("button", { name: "Edit" }).click();
    await row(page, "Meera Nair").getByRole("button", { name: "Delete profile" }).click();
    await main.getByText("Local Student Profiles (1)").waitFor();
    expectEqual(await main.getByText("Add Student Profile").count(), 1, "deleting the edited profile leaves edit mode");
    await page.screenshot({ path: join(artifacts, "profiles-after-changes.png") });

    await page.reload();
    await navButton(page, "Student Profile").click();
    await main.getByText("Local Student Profiles (1)").waitFor();
    expect(await main.getByText("No contact details added yet").isVisible(), "a reload forgets the changes");
    expectEqual(problems, [], "problems");
    await page.close();
  });
}
