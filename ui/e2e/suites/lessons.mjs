// The lessons screen in Web Preview: the first view of both language tabs, and a sample lesson typed to
// the end on the keyboard and judged by the screen itself.
import { join } from "node:path";
import { expect, expectEqual, navButton, openPreview } from "../harness.mjs";

async function openLessons(context, baseUrl) {
  const opened = await openPreview(context, baseUrl);
  await navButton(opened.page, "Typing Lessons").click();
  await opened.page.getByText("Curriculum Lessons", { exact: true }).waitFor();
  return opened;
}

const pressed = (page, name) => page.locator("main").getByRole("button", { name, exact: true }).getAttribute("aria-pressed");

export default async function lessonsSuite({ context, baseUrl, check, artifacts }) {
  await check("lessons: the first view of both tabs in Web Preview", async () => {
    const { page, problems } = await openLessons(context, baseUrl);
    const main = page.locator("main");
    expectEqual(await pressed(page, "English (QWERTY)"), "true", "English tab chosen");
    for (const text of [
      "English Touch Typing Foundation",
      "Complete each lesson by meeting its minimum speed and accuracy targets.",
      "Course Progress",
      "0 / 1 (0%)",
      "Select a lesson to start guided practice with the finger guide",
      "1. Home Row Foundation (ASDF JKL;)",
      "Not Started",
      "Target: 12 WPM • 88% accuracy",
    ]) {
      expect(await main.getByText(text, { exact: true }).isVisible(), `"${text}" is not shown`);
    }
    expectEqual(await main.getByText("Hindi Layout:").count(), 0, "Hindi layout choice on the English tab");
    await page.screenshot({ path: join(artifacts, "lessons-en-1200x800.png") });

    await main.getByRole("button", { name: "Hindi (Unicode Mangal)" }).click();
    await main.getByText("Hindi Unicode (Mangal) Foundation", { exact: true }).waitFor();
    expectEqual(await pressed(page, "Remington Gail"), "true", "Remington Gail chosen");
    expect(await main.getByText("Hindi (Remington Gail)", { exact: true }).isVisible(), "course badge");
    expect(await main.getByText("Target: 10 WPM • 85% accuracy", { exact: true }).isVisible(), "Hindi target");
    expectEqual(await main.locator("[data-lesson-id]").count(), 1, "one Hindi sample");
    await page.setViewportSize({ width: 960, height: 640 });
    await page.screenshot({ path: join(artifacts, "lessons-hi-960x640.png") });
    expectEqual(problems, [], "problems");
    await page.close();
  });

  await check("lessons: a lesson opens with its keyboard and finger guide in sight at 1366x768", async () => {
    const { page, problems } = await openLessons(context, baseUrl);
    await page.setViewportSize({ width: 1366, height: 768 });
    await page.locator("main").getByRole("button", { name: "Start Lesson" }).click();
    const main = await page.locator("main").boundingBox();
    const guide = await page.locator(".typing-finger-guide").boundingBox();
    expect(guide.y + guide.height <= main.y + main.height + 0.5, `finger guide ends at ${guide.y + guide.height}, view at ${main.y + main.height}`);
    expect(await page.getByRole("button", { name: "Back to Lessons" }).isVisible(), "the way back");
    await page.screenshot({ path: join(artifacts, "lessons-view-1366x768.png") });
    expectEqual(problems, [], "problems");
    await page.close();
  });

  await check("lessons: a sample lesson typed to the end passes in Web Preview", async () => {
    const { page, problems } = await openLessons(context, baseUrl);
    try {
      await typeSampleLesson(page, problems, artifacts);
    } finally {
      // The run adds key statistics and a streak day; later suites start from empty storage.
      await page.evaluate(() => localStorage.clear());
      await page.close();
    }
  });
}

async function typeSampleLesson(page, problems, artifacts) {
  const main = page.locator("main");
  await main.getByRole("button", { name: "Start Lesson" }).click();
  const select = main.getByRole("combobox", { name: "Select lesson exercise" });
  expectEqual(
    await select.locator("option").allTextContents(),
    ["Exercise 1/1: Home Row Foundation (ASDF JKL;)"],
    "exercise list",
  );
  expectEqual(await main.getByTestId("lesson-goal").innerText(), "Goal: 12 WPM • 88% accuracy", "goal line");
  expectEqual(await pressed(page, "3 min"), "true", "default time");
  expect(await main.getByRole("button", { name: "Previous Exercise" }).isDisabled(), "« on the only lesson");
  expect(await main.getByRole("button", { name: "Next Exercise" }).isDisabled(), "» on the only lesson");
  await page.screenshot({ path: join(artifacts, "lessons-view-1200x800.png") });

  await main.getByRole("button", { name: "1 min", exact: true }).click();
  const box = page.getByRole("textbox", { name: "Typing practice input area" });
  await page.waitForFunction(() => document.activeElement?.getAttribute("aria-label") === "Typing practice input area");
  const target = await box.innerText();
  expect(target.startsWith("asdf jkl; asdf jkl;") && target.split(" ").length >= 250, `target of ${target.length} characters`);
  await page.keyboard.type(target);
  await page.getByText("Session Complete").waitFor();
  await main.getByText("Lesson passed! (Web Preview)", { exact: true }).waitFor();
  await page.screenshot({ path: join(artifacts, "lessons-passed.png") });

  // Nothing is stored: the row keeps its badge and the figures do not change.
  await main.getByRole("button", { name: "Next Lesson" }).click();
  await main.getByText("Curriculum Lessons", { exact: true }).waitFor();
  expect(await main.getByText("Not Started", { exact: true }).isVisible(), "row badge after the run");
  expect(await main.getByText("0 / 1 (0%)", { exact: true }).isVisible(), "figures after the run");
  expectEqual(problems, [], "problems");
}
