// The server's web page in the system's headless Chromium: the outputs show with their
// names, a click routes (and the switcher logs the switch), a change made through the API
// shows in a second page without a reload, a preset saved from the page is marked active.
//   node page_test.mjs URL SIM_LOG
import { chromium } from "playwright-core";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const [url, simLog] = process.argv.slice(2);
const waitMs = 10000;

function fail(text) {
  console.error(`FAIL: ${text}`);
  process.exitCode = 1;
}

async function api(path, method, body) {
  const response = await fetch(new URL(`/api/v1/switchers${path}`, url), {
    method, headers: { "Content-Type": "application/json" }, body: JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`${method} ${path}: ${response.status} ${await response.text()}`);
}

const executablePath = execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
const profile = mkdtempSync(join(tmpdir(), "matrix-page-test-"));
const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync"];
if (process.getuid() === 0) args.push("--no-sandbox");
// A new empty profile of its own (--user-data-dir).
const browser = await chromium.launchPersistentContext(profile, { executablePath, args, headless: true, timeout: 30000 });
const watchdog = setTimeout(() => { fail("no end within 90 s"); process.exit(1); }, 90000);
try {
  await api("/hall/names", "PUT", { outputs: { A: "Projector", C: "Stage left" }, inputs: { "2": "Laptop" } });
  const first = await browser.newPage();
  const second = await browser.newPage();
  for (const page of [first, second]) await page.goto(url, { timeout: waitMs });
  const hall = (page) => page.locator('section[data-switcher="hall"]');
  const input = (page, output, n) => hall(page).locator(`.output[data-output="${output}"] button[data-input="${n}"]`);

  // The outputs with their names and the inputs the switcher read back.
  await hall(first).getByRole("group", { name: "Projector" }).waitFor({ timeout: waitMs });
  await hall(first).getByRole("group", { name: "Stage left" }).waitFor({ timeout: waitMs });
  await input(first, "A", 1).and(first.locator('[aria-pressed="true"]')).waitFor({ timeout: waitMs });
  if ((await input(first, "C", 2).textContent()) !== "Laptop") fail("input 2 is not shown by its name");

  // A click routes; the switcher logs it, and the page shows what it acknowledged.
  await input(first, "C", 2).click();
  await input(first, "C", 2).and(first.locator('[aria-pressed="true"]')).waitFor({ timeout: waitMs });
  if (!readFileSync(simLog, "utf8").includes("switch input 2 to output C")) fail("matrix-sim logged no switch of input 2 to C");

  // A change through the API reaches the second page without a reload.
  await api("/hall/route", "POST", { output: "D", input: 1 });
  await input(second, "D", 1).and(second.locator('[aria-pressed="true"]')).waitFor({ timeout: waitMs });
  await input(second, "C", 2).and(second.locator('[aria-pressed="true"]')).waitFor({ timeout: waitMs });

  // A preset saved from one page is marked active on the other.
  await hall(first).getByRole("textbox", { name: "Name of the preset to save" }).fill("evening");
  await hall(first).getByRole("button", { name: "Save the current routing as a preset" }).click();
  await hall(second).getByRole("button", { name: "Recall preset evening (active)" }).waitFor({ timeout: waitMs });
  await input(second, "B", 4).click();
  await hall(first).getByRole("button", { name: "Recall preset evening", exact: true }).waitFor({ timeout: waitMs });
  await hall(first).getByRole("button", { name: "Recall preset evening", exact: true }).click();
  await hall(second).getByRole("button", { name: "Recall preset evening (active)" }).waitFor({ timeout: waitMs });
} catch (error) {
  fail(error.message);
} finally {
  clearTimeout(watchdog);
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
}
if (!process.exitCode) console.log("the web page works in Chromium");
