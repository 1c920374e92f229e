// Shared helpers of the browser checks: assertions and opening the page in Web Preview.

export class CheckFailure extends Error {}

export function expect(condition, message) {
  if (!condition) throw new CheckFailure(message);
}

export function expectEqual(actual, expected, what) {
  expect(
    JSON.stringify(actual) === JSON.stringify(expected),
    `${what}: expected ${JSON.stringify(expected)}, got ${JSON.stringify(actual)}`,
  );
}

/** Opens the page and collects page errors, console errors and requests that leave the page's origin. */
export async function openPreview(context, baseUrl, path = "/") {
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(`console error: ${message.text()}`);
  });
  page.on("request", (request) => {
    if (!request.url().startsWith(baseUrl) && !request.url().startsWith("data:")) {
      problems.push(`request outside the page's origin: ${request.url()}`);
    }
  });
  await page.goto(baseUrl + path);
  await page.getByRole("navigation", { name: "Main navigation" }).waitFor();
  return { page, problems };
}

export const navButton = (page, label) =>
  page.getByRole("navigation", { name: "Main navigation" }).getByRole("button", { name: label, exact: true });

