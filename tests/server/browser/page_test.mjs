// The server's web page in the system's headless Chromium, the server on a LAN address so
// that the page comes in through its token: the outputs show with their names, a click
// routes (and the switcher logs the switch), a change made through the API shows in a
// second page without a reload, a press held while another client routes still routes and
// keeps its button, a preset saved from the page is marked active, renamed and deleted,
// names are edited, 30-character names fit a 360-pixel screen, and the page shows the
// server unreachable while it is stopped and takes clicks again once it is back.
//   node page_test.mjs MATRIX_SERVER CONFIG HOST TOKEN_FILE SIM_LOG
import { chromium } from "playwright-core";
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const [serverPath, config, host, tokenFile, simLog] = process.argv.slice(2);
const waitMs = 10000;

function fail(text) {
  console.error(`FAIL: ${text}`);
  process.exitCode = 1;
}

// The server as a child, on `port` (0: any free one); resolves with its base URL.
let server = null;
function startServer(port) {
  server = spawn(serverPath, ["--config", config, "--listen", `${host}:${port}`], { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    let out = "";
    server.stdout.on("data", (data) => {
      out += data;
      const listening = out.match(/listening on (http:\/\/[0-9.]+:[0-9]+\/)/);
      if (listening) resolve(new URL(listening[1]));
    });
    server.on("exit", (code) => reject(new Error(`matrix-server ended (${code}): ${out}`)));
  });
}
function stopServer() {
  return new Promise((resolve) => { server.on("exit", resolve); server.kill("SIGTERM"); });
}

const base = await startServer(0);
const token = readFileSync(tokenFile, "utf8").trim();

async function api(path, method, body) {
  const response = await fetch(new URL(`/api/v1/switchers${path}`, base), {
    method, headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}` }, body: JSON.stringify(body),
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
const watchdog = setTimeout(() => { fail("no end within 120 s"); process.exit(1); }, 120000);
const pressed = (locator) => locator.and(locator.page().locator('[aria-pressed="true"]'));
try {
  await api("/hall/names", "PUT", { outputs: { A: "Projector", C: "Stage left" }, inputs: { "2": "Laptop" } });
  const first = await browser.newPage();
  const second = await browser.newPage();
  const favicons = [];
  first.on("response", (response) => { if (response.url().includes("favicon")) favicons.push(response.status()); });
  // The page's way in: the token opens the session, and leaves the address.
  for (const page of [first, second]) {
    await page.goto(new URL(`/?token=${token}`, base).href, { timeout: waitMs });
    await page.waitForURL(new URL("/", base).href, { timeout: waitMs });
  }
  const hall = (page) => page.locator('section[data-switcher="hall"]');
  const input = (page, output, n) => hall(page).locator(`.output[data-output="${output}"] button[data-input="${n}"]`);

  // The outputs with their names and the inputs the switcher read back.
  await hall(first).getByRole("group", { name: "Projector" }).waitFor({ timeout: waitMs });
  await hall(first).getByRole("group", { name: "Stage left" }).waitFor({ timeout: waitMs });
  await pressed(input(first, "A", 1)).waitFor({ timeout: waitMs });
  if ((await input(first, "C", 2).textContent()) !== "Laptop") fail("input 2 is not shown by its name");
  if (!favicons.includes(200)) fail(`the favicon was answered ${favicons}`);

  // A click routes; the switcher logs it, and the page shows what it acknowledged.
  await input(first, "C", 2).click();
  await pressed(input(first, "C", 2)).waitFor({ timeout: waitMs });
  if (!readFileSync(simLog, "utf8").includes("switch input 2 to output C")) fail("matrix-sim logged no switch of input 2 to C");

  // A change through the API reaches the second page without a reload.
  await api("/hall/route", "POST", { output: "D", input: 1 });
  await pressed(input(second, "D", 1)).waitFor({ timeout: waitMs });
  await pressed(input(second, "C", 2)).waitFor({ timeout: waitMs });

  // A press held while another client routes: the button stays the one pressed, and routes.
  const held = input(first, "B", 3);
  const handle = await held.elementHandle();
  await held.focus();
  await held.hover();
  await first.mouse.down();
  await api("/hall/route", "POST", { output: "D", input: 4 });
  await pressed(input(first, "D", 4)).waitFor({ timeout: waitMs });
  await first.mouse.up();
  await pressed(input(first, "B", 3)).waitFor({ timeout: waitMs });
  if (!(await handle.evaluate((button) => button.isConnected && document.activeElement === button)))
    fail("the held button was replaced or lost the focus on a live update");

  // A preset saved from one page is marked active on the other; the one recalled last wins
  // a tie; a preset is renamed and deleted.
  await hall(first).getByRole("textbox", { name: "Name of the preset to save" }).fill("evening");
  await hall(first).getByRole("button", { name: "Save the current routing as a preset" }).click();
  await hall(second).getByRole("button", { name: "Recall preset evening (active)" }).waitFor({ timeout: waitMs });
  await hall(first).getByRole("textbox", { name: "Name of the preset to save" }).fill("late");
  await hall(first).getByRole("button", { name: "Save the current routing as a preset" }).click();
  await hall(first).getByRole("button", { name: "Recall preset late", exact: true }).click();
  await hall(second).getByRole("button", { name: "Recall preset late (active)" }).waitFor({ timeout: waitMs });
  first.once("dialog", (dialog) => dialog.accept("night"));
  await hall(first).getByRole("button", { name: "Rename preset late" }).click();
  await hall(second).getByRole("button", { name: "Recall preset night (active)" }).waitFor({ timeout: waitMs });
  first.once("dialog", (dialog) => dialog.accept());
  await hall(first).getByRole("button", { name: "Delete preset night" }).click();
  await hall(second).getByRole("button", { name: "Recall preset evening (active)" }).waitFor({ timeout: waitMs });

  // Names edited on the page; 30 characters each still fit a phone's 360 pixels.
  const long = "Conference room projector left";  // 30 characters
  await hall(first).getByText("Names", { exact: true }).click();
  for (const output of ["A", "B", "C", "D"]) await hall(first).getByRole("textbox", { name: `Output ${output}` }).fill(`${long.slice(0, 29)}${output}`);
  for (const n of [1, 2, 3, 4]) await hall(first).getByRole("textbox", { name: `Input ${n}` }).fill(`${long.slice(0, 29)}${n}`);
  await hall(first).getByRole("button", { name: "Save names" }).click();
  await hall(second).getByRole("group", { name: `${long.slice(0, 29)}B` }).waitFor({ timeout: waitMs });
  await second.setViewportSize({ width: 360, height: 800 });
  const widths = await second.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.clientWidth]);
  if (widths[0] > widths[1]) fail(`at 360 pixels the page is ${widths[0]} pixels wide`);

  // The server stopped: the page says so and takes no click; back, it routes again.
  const port = base.port;
  await stopServer();
  await first.getByRole("status").filter({ hasText: "server unreachable since" }).waitFor({ timeout: waitMs });
  if (!(await first.evaluate(() => document.getElementById("switchers").inert))) fail("the page takes clicks with the server gone");
  await startServer(port);
  await first.getByRole("status").filter({ hasText: "live" }).waitFor({ timeout: 2 * waitMs });
  await input(first, "A", 4).click();
  await pressed(input(first, "A", 4)).waitFor({ timeout: waitMs });
} catch (error) {
  fail(error.message);
} finally {
  clearTimeout(watchdog);
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
  server?.kill("SIGTERM");
}
if (!process.exitCode) console.log("the web page works in Chromium");
