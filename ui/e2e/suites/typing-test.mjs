// The typing test and test history screens in Web Preview: tests typed with real key presses, the custom
// passage library, and the layout at the two window sizes a student may use.
import { join } from "node:path";
import { expect, expectEqual, navButton, openPreview } from "../harness.mjs";

const box = (page) => page.getByRole("textbox", { name: "Typing practice input area" });
const main = (page) => page.locator("main");

async function openTypingTest(context, baseUrl) {
  const opened = await openPreview(context, baseUrl);
  // The library lives in local storage, which every page of the run shares.
  await opened.page.evaluate(() => localStorage.removeItem("velmoran_custom_passages_v1"));
  await navButton(opened.page, "Typing Test").click();
  await main(opened.page).getByText("Configure Typing Test", { exact: true }).waitFor();
  return opened;
}

async function strip(page) {
  const text = await page.getByTestId("status-strip").innerText();
  const figure = (label) => Number(new RegExp(`${label}: (\\d+)`).exec(text)?.[1]);
  return { chars: figure("Characters"), errors: figure("Errors"), text };
}

/** Types the whole target as shown in the typing box, line breaks with Enter. */
async function typeTarget(page) {
  const target = await box(page).evaluate((el) => el.textContent);
  await box(page).focus();
  await page.keyboard.type(target);
  await page.getByText("Session Complete").waitFor();
  return target;
}

export default async function typingTestSuite({ context, baseUrl, check, artifacts }) {
  await check("typing test: a word-limited test typed to the end is recorded in memory", async () => {
    const { page, problems } = await openTypingTest(context, baseUrl);
    expect(await main(page).getByText("3. Select Passage / Letter / Story (1)").isVisible(), "one sample passage");
    await page.getByRole("checkbox", { name: "Apply Word Limit" }).check();
    const field = page.getByRole("spinbutton", { name: "Word limit" });
    await field.fill("");
    await field.pressSequentially("60");
    expectEqual(await field.inputValue(), "60", "the field while typing");
    await field.blur();
    expectEqual(await field.inputValue(), "60", "the field after leaving it");
    await page.getByRole("button", { name: "Deactivated" }).click();
    await page.screenshot({ path: join(artifacts, "typing-test-config-1200.png") });
    await page.getByRole("button", { name: "Start Typing Test" }).click();

    await main(page).getByText("Strict Mode (No Backspace)").waitFor();
    await main(page).getByText("Word Limit: 60").waitFor();
    expectEqual(
      await page.evaluate(() => document.activeElement?.getAttribute("aria-label")),
      "Typing practice input area",
      "focus in the typing box",
    );
    const target = await box(page).evaluate((el) => el.textContent);
    expectEqual(target.trim().split(/\s+/).length, 60, "words in the target");
    await page.screenshot({ path: join(artifacts, "typing-test-running-1200.png") });
    await typeTarget(page);
    expectEqual((await strip(page)).errors, 0, "errors");
    await page.getByText("Test Result Recorded").waitFor();
    const card = await page.getByTestId("test-result-card").innerText();
    expect(card.includes("Passed") && card.includes("Certificate Code: VLR-PREVIEW"), `result card: ${card}`);
    expect(/Net WPM: [\d.]+ • Accuracy: 100%/.test(card), `result line: ${card}`);
    await page.getByText("Word-by-Word Comparison (Expected vs Typed)").waitFor();
    await page.screenshot({ path: join(artifacts, "typing-test-result-1200.png"), fullPage: true });

    await page.getByRole("button", { name: "Finish & View Summary" }).click();
    const rows = await page.getByTestId("recent-results").locator("li").allInnerTexts();
    expectEqual(rows.length, 1, "recent results");
    expect(/^\d+ WPM\s+100\.0% accuracy\s+\d+s\s+VLR-PREVIEW\s+Passed$/.test(rows[0].replace(/\n/g, " ")), `row: ${rows[0]}`);

    // The history reads only the core, so Web Preview shows its empty text.
    await navButton(page, "Test History").click();
    await main(page).getByText("No matching test records found yet.", { exact: false }).waitFor();
    expectEqual(problems, [], "problems");
    await page.close();
  });

  await check("typing test: a custom passage with line breaks is saved and typed with Enter", async () => {
    const { page, problems } = await openTypingTest(context, baseUrl);
    await page.getByRole("button", { name: "+ Paste / Import Custom" }).click();
    await page.getByRole("textbox", { name: "Passage Title" }).fill("Short Note");
    await page.getByRole("textbox", { name: "Custom passage text" }).fill("ab cd\nef gh\nij");
    await page.getByRole("button", { name: "Save to Passage Library" }).click();
    await main(page).getByText("3. Select Passage / Letter / Story (2)").waitFor();
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("velmoran_custom_passages_v1")));
    expectEqual(stored.map((p) => [p.title, p.category, p.wordCount, p.contentText]), [["Short Note", "custom", 5, "ab cd\nef gh\nij"]], "library");
    expect(
      (await page.getByRole("button", { pressed: true, name: /Short Note/ }).count()) === 1,
      "the new passage is selected",
    );
    await page.getByRole("button", { name: "Start Typing Test" }).click();
    const target = await typeTarget(page);
    expect(target.includes("gh\nij ab cd\nef"), `target ${JSON.stringify(target.slice(0, 40))}`);
    const figures = await strip(page);
    expectEqual([figures.chars, figures.errors], [target.length, 0], "a correct run has no errors");
    await page.getByText("Test Result Recorded").waitFor();
    expectEqual(problems, [], "problems");
    await page.close();
  });

  await check("typing test: a word longer than the line breaks inside its chip, on screen and on paper", async () => {
    const { page, problems } = await openTypingTest(context, baseUrl);
    await page.getByRole("button", { name: "+ Paste / Import Custom" }).click();
    await page.getByRole("textbox", { name: "Passage Title" }).fill("Long Word");
    await page.getByRole("textbox", { name: "Custom passage text" }).fill(`${"abcdefghij".repeat(18)} ab cd`);
    await page.getByRole("button", { name: "Save to Passage Library" }).click();
    await page.getByRole("button", { name: "Start Typing Test" }).click();
    await typeTarget(page);
    const chips = page.getByTestId("word-chips");
    await chips.waitFor();
    for (const media of ["screen", "print"]) {
      await page.emulateMedia({ media });
      const spill = await chips.evaluate((el) => {
        const edge = el.getBoundingClientRect().right;
        return Math.max(0, ...[...el.children].map((chip) => Math.round(chip.getBoundingClientRect().right - edge)));
      });
      expectEqual(spill, 0, `px of a chip past the card's edge (${media})`);
    }
    await page.emulateMedia({ media: null });
    expectEqual(problems, [], "problems");
    await page.close();
  });

  await check("typing test: Hindi and narrow windows keep the screen in view", async () => {
    const { page, problems } = await openTypingTest(context, baseUrl);
    await page.getByRole("button", { name: "Hindi (Kruti Dev 010)" }).click();
    await main(page).getByRole("button", { pressed: true, name: /नियमित अभ्यास का महत्व/ }).waitFor();
    await page.screenshot({ path: join(artifacts, "typing-test-config-hindi-1200.png") });
    for (const [width, height] of [[960, 640], [1200, 800]]) {
      await page.setViewportSize({ width, height });
      const overflow = await main(page).evaluate((el) => el.scrollWidth - el.clientWidth);
      expectEqual(overflow, 0, `sideways overflow at ${width}×${height}`);
      await page.screenshot({ path: join(artifacts, `typing-test-config-hindi-${width}.png`) });
    }
    await page.setViewportSize({ width: 960, height: 640 });
    await page.getByRole("button", { name: "Start Typing Test" }).click();
    await main(page).getByText("Hindi (Kruti Dev 010)").first().waitFor();
    await page.keyboard.press("KeyD");
    expectEqual((await strip(page)).chars, 1, "a key typed at once goes to the box");
    await page.screenshot({ path: join(artifacts, "typing-test-running-hindi-960.png") });
    await page.getByRole("button", { name: "Exit Test" }).click();
    await main(page).getByText("Configure Typing Test", { exact: true }).waitFor();
    expectEqual(await main(page).evaluate((el) => el.scrollTop), 0, "back at the top");
    await navButton(page, "Test History").click();
    await main(page).getByText("Typing Test History", { exact: true }).waitFor();
    await page.screenshot({ path: join(artifacts, "test-history-960.png") });
    await page.setViewportSize({ width: 1200, height: 800 });
    expectEqual(problems, [], "problems");
    await page.close();
  });
}
