// The exam simulator in Web Preview: the preset list and its filters, a preset's setup as it opens, and a
// short run typed with real key presses that ends with the preview certificate code.
import { join } from "node:path";
import { expect, expectEqual, navButton, openPreview } from "../harness.mjs";

async function openSimulator(context, baseUrl) {
  const opened = await openPreview(context, baseUrl);
  await navButton(opened.page, "Exam Practice").click();
  await opened.page.getByText("Competitive Exam Practice Simulator", { exact: true }).waitFor();
  return opened;
}

const presetCards = (page) => page.locator("main [data-preset]");

async function sectionSummary(page) {
  return page.locator("main section").evaluateAll((sections) =>
    sections.map((s) => `${s.getAttribute("aria-label")} | ${s.querySelector("h3 + span")?.textContent}`),
  );
}

/** Fails when anything inside main sticks out to the right of the main area. */
async function expectNoSidewaysOverflow(page, what) {
  const overflow = await page.locator("main").evaluate((main) => main.scrollWidth - main.clientWidth);
  expect(overflow <= 0, `${what}: the main area overflows sideways by ${overflow} px`);
}

export default async function examsSuite({ context, baseUrl, check, artifacts }) {
  await check("exams: the preset list and its filters", async () => {
    const { page, problems } = await openSimulator(context, baseUrl);
    expect(await page.getByText("Click any exam below to configure Session Length, Passage, and Exam Hall Rules before starting.").isVisible(), "intro line");
    expectEqual(await presetCards(page).count(), 49, "preset cards");
    expectEqual(
      await sectionSummary(page),
      [
        "Common Exam Pattern | 1 Exam Group",
        "All India Level Exams | 9 Exam Groups",
        "Bihar Exams | 4 Exam Groups",
        "Uttar Pradesh Exams | 2 Exam Groups",
        "Madhya Pradesh Exams | 2 Exam Groups",
        "Rajasthan Exams | 1 Exam Group",
        "Jharkhand, Gujarat & Maharashtra Exams | 1 Exam Group",
        "Exam Specific Tools | 2 Exam Groups",
      ],
      "sections",
    );
    const chips = await page.getByRole("group", { name: "Exam categories" }).getByRole("button").allInnerTexts();
    expectEqual(chips[0], "All Exams (49)", "first chip");
    expectEqual(chips.length, 9, "chips");
    await expectNoSidewaysOverflow(page, "list at 1200x800");
    await page.screenshot({ path: join(artifacts, "exams-list-1200x800.png") });

    await page.getByRole("group", { name: "Language" }).getByRole("button", { name: "Hindi", exact: true }).click();
    expectEqual(await presetCards(page).count(), 25, "Hindi presets");
    await page.getByRole("button", { name: "Rajasthan Exams", exact: true }).click();
    expectEqual(await presetCards(page).count(), 1, "Hindi presets of Rajasthan");
    await page.getByRole("button", { name: "All Exams (49)" }).click();
    await page.getByRole("group", { name: "Language" }).getByRole("button", { name: "All", exact: true }).click();
    await page.getByPlaceholder("Search SSC, RRB, Beltron, CPCT...").fill("police");
    expectEqual(await sectionSummary(page), ["All India Level Exams | 1 Exam Group"], "search");
    expectEqual(await presetCards(page).count(), 3, "police presets");

    await page.setViewportSize({ width: 960, height: 640 });
    await page.getByPlaceholder("Search SSC, RRB, Beltron, CPCT...").fill("");
    await expectNoSidewaysOverflow(page, "list at 960x640");
    await page.screenshot({ path: join(artifacts, "exams-list-960x640.png") });
    await page.setViewportSize({ width: 1200, height: 800 });
    expectEqual(problems, [], "page problems");
    await page.close();
  });

  await check("exams: a preset's setup opens with its rules", async () => {
    const { page, problems } = await openSimulator(context, baseUrl);
    await page.locator('main [data-preset="ssc-cgl-en"]').click();
    await page.getByText("1. Session Length & Exam Rules").waitFor();
    const main = page.locator("main");
    expect(await main.getByText("Exam Practice › SSC CGL ›").isVisible(), "breadcrumb");
    expect(
      await main
        .getByText("Official Staff Selection Commission pattern • Target 35 WPM at 95% accuracy • Backspace Enabled.")
        .isVisible(),
      "pattern line",
    );
    const pressed = await main.locator('button[aria-pressed="true"]').allInnerTexts();
    expectEqual(pressed, ["Official (15m)", "Full", "Word Only", "Exam Passages"], "chosen options");
    const ticks = await main.locator('input[type="checkbox"]').evaluateAll((boxes) =>
      boxes.map((b) => `${b.parentElement.textContent.trim()}:${b.checked ? "on" : "off"}`),
    );
    expectEqual(
      ticks,
      ["Scrollbar:on", "Auto Scroll:on", "Keyboard:off", "Word Limit:off", "Keystroke Limit:on", "SSC/Court UI:on", "Paragraphs:off", "Allow Tabs:off", "Correction:on"],
      "tick boxes",
    );
    expectEqual(await main.getByRole("spinbutton", { name: "Keystroke limit value" }).inputValue(), "2625", "keystroke limit");
    expect(await main.getByText("2. Select Exam Passage (32 Available)").isVisible(), "passage card");
    const preview = await main.getByTestId("passage-preview").innerText();
    expect(preview.includes("~37 base words (auto-looped for 15m)"), `preview: ${preview}`);
    expect(await main.getByRole("button", { name: "Start Exam Simulation (15 min)" }).isEnabled(), "start button");
    await expectNoSidewaysOverflow(page, "setup at 1200x800");
    await page.screenshot({ path: join(artifacts, "exams-setup-1200x800.png"), fullPage: true });

    await main.getByRole("button", { name: "Back to All Exams" }).click();
    await page.locator('main [data-preset="delhi-police-hcm-hi-krutidev"]').click();
    await main.getByText("Hindi (Kruti Dev 010)").waitFor();
    await page.setViewportSize({ width: 960, height: 640 });
    await main.getByRole("button", { name: "Browse All" }).click();
    await expectNoSidewaysOverflow(page, "Hindi setup at 960x640");
    await page.screenshot({ path: join(artifacts, "exams-setup-hi-960x640.png"), fullPage: true });
    await page.setViewportSize({ width: 1200, height: 800 });
    expectEqual(problems, [], "page problems");
    await page.close();
  });

  await check("exams: a short run typed in Web Preview shows the preview certificate code", async () => {
    const { page, problems } = await openSimulator(context, baseUrl);
    await page.locator('main [data-preset="number-typing-drill"]').click();
    const main = page.locator("main");
    await main.getByRole("checkbox", { name: "Keystroke Limit" }).check();
    await main.getByRole("spinbutton", { name: "Keystroke limit value" }).fill("200");
    await main.getByRole("button", { name: "Start Exam Simulation (5 min)" }).click();
    const box = page.getByRole("textbox", { name: "Typing practice input area" });
    await box.waitFor();
    // The response box's caret pulses, and stands still where the host paints without compositing.
    const caret = main.getByTestId("exam-response-box").locator('span[aria-hidden="true"]');
    const caretAnimation = () => caret.evaluate((el) => getComputedStyle(el).animationName);
    expectEqual(await caretAnimation(), "pulse", "caret animation");
    await page.evaluate(() => (document.documentElement.dataset.compositing = "off"));
    expectEqual(await caretAnimation(), "none", "caret animation without compositing");
    const target = await box.innerText();
    expectEqual(target.length, 200, "target length");
    expect(target.startsWith("Batch-01 Date 01/01/2026 Ref 1017-41"), `target: ${target.slice(0, 40)}`);
    await page.keyboard.type(target);
    await main.getByText("Exam Qualified!").waitFor();
    expectEqual(await main.getByTestId("exam-certificate").innerText(), "Certificate Code: VLR-EXAM-PREVIEW", "code");
    const strokes = await main.getByTestId("exam-strokes-line").innerText();
    expect(strokes.includes("Gross Strokes: 200 • Net Strokes: 200 • Full Mistakes: 0"), `strokes: ${strokes}`);
    await page.screenshot({ path: join(artifacts, "exams-result-1200x800.png"), fullPage: true });
    await main.getByRole("button", { name: "Exit Exam" }).click();
    await main.getByText("1. Session Length & Exam Rules").waitFor();
    // The run wrote key statistics and a streak; the later suites expect a browser that never typed.
    await page.evaluate(() => window.localStorage.clear());
    expectEqual(problems, [], "page problems");
    await page.close();
  });
}
