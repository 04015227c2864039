// What the calendar costs before it shows its first task, in Debian's Chromium against the real service and
// the real web build: the code fetched before that paint (by chunk, Brotli level 11), what is fetched after it,
// and the time to the calendar with a warm and a cold device cache, beside the sign-in screen and a plain file
// measured in the same run; then the whole build's Brotli total.
//
//   ORBELA_SERVER_BIN=build/server/orbela-server node bench/web/first-screen.mjs
//
// FIRST_SCREEN_ROUNDS (default 7) sets the rounds; FIRST_SCREEN_TASKS (default 12) the tasks in the week;
// FIRST_SCREEN_WEB (default web/) the interface's source folder to build, to measure another version of it;
// FIRST_SCREEN_PROFILE=1 builds without minifying and adds the top functions of a CPU profile of one warm visit
// to the calendar, from the navigation to the first task's paint.
// Nothing here asserts a time: it prints what it measured.

import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync, existsSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { extname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { brotliCompressSync, constants } from "node:zlib";
import { freePort } from "../ports.mjs";

const here = fileURLToPath(new URL(".", import.meta.url));
const repo = resolve(here, "../..");
const { chromium } = createRequire(join(repo, "e2e/package.json"))("playwright-core");

const ROUNDS = Number(process.env.FIRST_SCREEN_ROUNDS ?? 7);
const TASKS = Number(process.env.FIRST_SCREEN_TASKS ?? 12);
const PROFILE = Boolean(process.env.FIRST_SCREEN_PROFILE);
const webSource = resolve(process.env.FIRST_SCREEN_WEB ?? join(repo, "web"));
const serverBin = process.env.ORBELA_SERVER_BIN ?? join(process.env.BUILD_DIR ?? join(repo, "build"), "server/orbela-server");

/** What shows that a screen is there: the calendar's first task, the sign-in form's button. */
const MARKERS = { calendar: "[data-block]", signin: 'form button[type="submit"]' };

const kib = (bytes) => (bytes / 1024).toFixed(1);
const pad = (n) => String(n).padStart(2, "0");
const dateKey = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
const median = (values) => {
  const sorted = values.filter(Number.isFinite).sort((a, b) => a - b);
  if (sorted.length === 0) return NaN;
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function brotli(buffer) {
  return brotliCompressSync(buffer, { params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: buffer.length } }).length;
}

/** Every file of the build with its raw and Brotli size, keyed by its address on the site ("/assets/x.js"). */
function buildSizes(webDir) {
  const files = new Map();
  const walk = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path);
      else {
        const bytes = readFileSync(path);
        files.set(`/${relative(webDir, path)}`, { raw: bytes.length, br: brotli(bytes) });
      }
    }
  };
  walk(webDir);
  return files;
}

const CODE = new Set([".js", ".mjs", ".css", ".html", ".json", ".webmanifest"]);
const isCode = (path) => CODE.has(extname(path));

/**
 * Installed before any page script: when a marker first enters the document it is tagged for the browser's
 * element timing, whose entry gives the time the frame showing its text was painted. Where no such entry comes
 * (no text to time), the time is taken after the next animation frame instead.
 */
function installMarkers(markers) {
  performance.setResourceTimingBufferSize(2000);
  const marks = {};
  window.__firstScreen = marks;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (entry.identifier in markers && marks[entry.identifier] === undefined) marks[entry.identifier] = entry.renderTime || entry.loadTime;
    }
  }).observe({ type: "element", buffered: true });
  const check = () => {
    for (const [name, selector] of Object.entries(markers)) {
      if (marks[`${name}Seen`] !== undefined) continue;
      const element = document.querySelector(selector);
      if (!element) continue;
      marks[`${name}Seen`] = performance.now();
      // Element timing times the text of the element that carries the attribute.
      const textHolder = [element, ...element.querySelectorAll("*")].find((e) => [...e.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim() !== ""));
      if (textHolder) textHolder.setAttribute("elementtiming", name);
      requestAnimationFrame(() =>
        setTimeout(() => {
          marks[`${name}Frame`] = performance.now();
        }, 0),
      );
    }
  };
  new MutationObserver(check).observe(document, { subtree: true, childList: true });
}

/** The paint time of a marker: its element timing entry, or after a frame when none comes within a second. */
async function waitForMark(page, name, timeout = 60_000) {
  await page.waitForFunction((n) => window.__firstScreen?.[`${n}Frame`] !== undefined, name, { timeout, polling: 20 });
  const timed = await page
    .waitForFunction((n) => window.__firstScreen[n] !== undefined, name, { timeout: 1000, polling: 20 })
    .then(() => true, () => false);
  return page.evaluate(([n, t]) => window.__firstScreen[t ? n : `${n}Frame`], [name, timed]);
}

/** Waits until the page has fetched nothing new for `quietMs`. */
async function networkQuiet(page, quietMs = 1500, limitMs = 20_000) {
  const deadline = Date.now() + limitMs;
  let last = -1;
  let since = Date.now();
  while (Date.now() < deadline) {
    const count = await page.evaluate(() => performance.getEntriesByType("resource").length);
    if (count !== last) {
      last = count;
      since = Date.now();
    } else if (Date.now() - since >= quietMs) return;
    await sleep(100);
  }
}

/** The page's own fetches (not the service worker's), each with its start and end in ms from the navigation. */
function resources(page) {
  return page.evaluate(() =>
    performance.getEntriesByType("resource").map((e) => ({
      url: e.name,
      start: e.startTime,
      end: e.responseEnd,
      initiator: e.initiatorType,
    })),
  );
}

function firstContentfulPaint(page) {
  return page.evaluate(() => performance.getEntriesByType("paint").find((e) => e.name === "first-contentful-paint")?.startTime ?? NaN);
}

async function main() {
  if (!existsSync(serverBin)) throw new Error(`orbela-server not found at ${serverBin}; set ORBELA_SERVER_BIN or BUILD_DIR`);
  const port = await freePort();
  const scratch = mkdtempSync(join(tmpdir(), "orbela-first-screen-"));
  const webDir = join(scratch, "web");
  const dataDir = join(scratch, "data");
  const origin = `http://127.0.0.1:${port}`;
  const api = `${origin}/api`;

  console.log(`web build of ${webSource} for ${api} …`);
  execFileSync(join(webSource, "node_modules/.bin/vite"), ["build", "--outDir", webDir, "--emptyOutDir", "--logLevel", "warn", ...(PROFILE ? ["--minify", "false"] : [])], {
    cwd: webSource,
    env: { ...process.env, VITE_API_BASE_URL: api },
    stdio: ["ignore", "inherit", "inherit"],
  });
  const sizes = buildSizes(webDir);

  const env = Object.fromEntries(Object.entries(process.env).filter(([k]) => !k.startsWith("ORBELA_")));
  const service = spawn(serverBin, ["--listen", `127.0.0.1:${port}`, "--data", dataDir, "--web", webDir], { stdio: "ignore", env });
  let browser;
  try {
    for (let i = 0; ; i++) {
      try {
        if ((await fetch(`${api}/ping`)).ok) break;
      } catch {}
      if (i > 300) throw new Error("the service did not answer");
      await sleep(100);
    }
    const today = dateKey(new Date());
    const call = async (path, method, body, token) => {
      const response = await fetch(`${api}${path}`, {
        method,
        headers: { "Content-Type": "application/json", "X-Client-Date": today, ...(token ? { Authorization: `Bearer ${token}` } : {}) },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      if (!response.ok) throw new Error(`${method} ${path}: ${response.status} ${await response.text()}`);
      return response.json().catch(() => null);
    };

    // A signed-in account with a week of tasks in the calendar, so the first task has something to show.
    const session = await call("/auth/register", "POST", { username: `first-screen-${process.pid}@example.com`, password: "correct horse battery" });
    const now = new Date();
    const monday = new Date(now.getFullYear(), now.getMonth(), now.getDate() - ((now.getDay() + 6) % 7));
    const weekKey = dateKey(monday);
    const roles = [];
    for (const [i, color] of ["#fecaca", "#bfdbfe", "#bbf7d0"].entries()) {
      roles.push((await call("/roles", "POST", { name: `Role ${i}`, iconName: "star", color, description: null, projects: [] }, session.token)).id);
    }
    for (let i = 0; i < TASKS; i++) {
      const role = roles[i % roles.length];
      const task = await call(`/weeks/${weekKey}/goals`, "POST", { roleIds: [role], lifeRoleId: role, projectId: null, text: `Task ${i} of the week` }, session.token);
      const day = new Date(monday.getFullYear(), monday.getMonth(), monday.getDate() + (i % 7));
      await call(`/weeks/goals/${task.id}/bindings`, "POST", { date: dateKey(day), time: `${pad(9 + (i % 8))}:00`, durationMinutes: 60 }, session.token);
    }
    const signedIn = {
      auth_token: session.token,
      auth_refresh_token: session.refreshToken,
      auth_username: "first-screen",
      auth_onboarded: "1",
    };

    browser = await chromium.launch({
      executablePath: process.env.CHROMIUM_BIN ?? "/usr/bin/chromium",
      headless: true,
      args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update", "--no-first-run", "--disable-sync"],
    });
    const newContext = async (storage) => {
      const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: "en-US" });
      await context.addInitScript(installMarkers, MARKERS);
      if (storage) {
        const page = await context.newPage();
        await page.goto(`${origin}/robots.txt`);
        await page.evaluate((entries) => {
          for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
        }, storage);
        await page.close();
      }
      return context;
    };

    /** One visit: the time to the marker (or to the first contentful paint for a plain file) and the fetches. */
    const visit = async (context, path, mark) => {
      const page = await context.newPage();
      await page.goto(`${origin}${path}`);
      const at = mark ? await waitForMark(page, mark) : NaN;
      await networkQuiet(page);
      const fcp = await firstContentfulPaint(page);
      const nav = await page.evaluate(() => performance.getEntriesByType("navigation")[0]?.loadEventEnd ?? NaN);
      const fetched = await resources(page);
      const marks = await page.evaluate(() => performance.getEntriesByType("mark").map((m) => [m.name, m.startTime]));
      const elements = await page.evaluate(() => document.getElementsByTagName("*").length);
      await page.close();
      return { at: mark ? at : fcp, fcp, load: nav, fetched, marks, elements };
    };

    // Warm contexts: each has been through its page once, so the build is in the browser's caches (and the
    // service worker's, once it is installed) and the calendar's data is saved on the device.
    const warm = { calendar: await newContext(signedIn), signin: await newContext(null), file: await newContext(null) };
    await visit(warm.calendar, "/week", "calendar");
    await sleep(2500);
    await visit(warm.calendar, "/week", "calendar");
    await visit(warm.signin, "/signin", "signin");
    await visit(warm.signin, "/signin", "signin");
    await visit(warm.file, "/robots.txt", null);

    const cases = [
      ["calendar, warm", () => visit(warm.calendar, "/week", "calendar")],
      ["calendar, cold", async () => {
        const context = await newContext(signedIn);
        try {
          return await visit(context, "/week", "calendar");
        } finally {
          await context.close();
        }
      }],
      ["sign-in, warm", () => visit(warm.signin, "/signin", "signin")],
      ["sign-in, cold", async () => {
        const context = await newContext(null);
        try {
          return await visit(context, "/signin", "signin");
        } finally {
          await context.close();
        }
      }],
      ["plain file, warm", () => visit(warm.file, "/robots.txt", null)],
    ];
    const results = new Map(cases.map(([name]) => [name, []]));
    console.log(`${ROUNDS} rounds of ${cases.length} visits …`);
    for (let round = 0; round < ROUNDS; round++) {
      // Turn the order each round, so that a busy moment of the machine does not favour one case.
      const order = cases.map((_, i) => cases[(i + round) % cases.length]);
      for (const [name, run] of order) results.get(name).push(await run());
    }

    // ---- code before and after the calendar's first task ----
    const codeList = (title, { fetched, at: paintedAt, marks }) => {
      const code = fetched.filter((f) => sizes.has(new URL(f.url).pathname) && isCode(new URL(f.url).pathname));
      const before = code.filter((f) => f.start < paintedAt);
      const after = code.filter((f) => f.start >= paintedAt);
      const apiBefore = fetched.filter((f) => f.url.startsWith(api) && f.start < paintedAt);
      const show = (rows) => {
        let total = 0;
        for (const f of rows.sort((a, b) => a.start - b.start)) {
          const path = new URL(f.url).pathname;
          const size = sizes.get(path).br;
          total += size;
          console.log(`  ${kib(size).padStart(7)} KiB  ${f.start.toFixed(0).padStart(6)}–${f.end.toFixed(0).padEnd(6)} ms  ${path}`);
        }
        return total;
      };
      console.log(`\n${title}: code fetched before the first task is painted (Brotli 11; start–end in ms from the navigation)`);
      const beforeTotal = show(before);
      console.log(`  ${kib(beforeTotal).padStart(7)} KiB in ${before.length} files (+ the page itself); painted at ${paintedAt.toFixed(0)} ms`);
      for (const f of apiBefore.sort((a, b) => a.start - b.start)) {
        console.log(`  ${"API".padStart(11)}  ${f.start.toFixed(0).padStart(6)}–${f.end.toFixed(0).padEnd(6)} ms  ${new URL(f.url).pathname.slice(new URL(api).pathname.length)}`);
      }
      console.log(`${title}: code fetched after it`);
      const afterTotal = show(after);
      console.log(`  ${kib(afterTotal).padStart(7)} KiB in ${after.length} files`);
      if (marks.length > 0) console.log(`${title}: the page's own marks (ms): ${marks.map(([n, t]) => `${n} ${t.toFixed(0)}`).join(", ")}`);
      return beforeTotal;
    };
    const coldFirst = results.get("calendar, cold")[0];
    const beforeCold = codeList("cold device cache", coldFirst);
    const warmFirst = results.get("calendar, warm")[0];
    codeList("warm device cache", warmFirst);

    // ---- times ----
    console.log(`\nmedian of ${ROUNDS} visits, ms from the navigation (the marker's paint; a plain file: its first contentful paint), and the page's elements once quiet`);
    console.log(`${"".padEnd(20)} ${"shown".padStart(8)} ${"FCP".padStart(8)} ${"load".padStart(8)} ${"elements".padStart(9)}`);
    const shown = {};
    for (const [name] of cases) {
      const rows = results.get(name);
      shown[name] = median(rows.map((r) => r.at));
      console.log(`${name.padEnd(20)} ${shown[name].toFixed(0).padStart(8)} ${median(rows.map((r) => r.fcp)).toFixed(0).padStart(8)} ${median(rows.map((r) => r.load)).toFixed(0).padStart(8)} ${median(rows.map((r) => r.elements)).toFixed(0).padStart(9)}`);
    }
    console.log(`calendar ÷ sign-in: warm ${(shown["calendar, warm"] / shown["sign-in, warm"]).toFixed(2)}×, cold ${(shown["calendar, cold"] / shown["sign-in, cold"]).toFixed(2)}×`);

    // ---- an empty week: what the grid itself costs in elements ----
    {
      const empty = await call("/auth/register", "POST", { username: `first-screen-empty-${process.pid}@example.com`, password: "correct horse battery" });
      const context = await newContext({ ...signedIn, auth_token: empty.token, auth_refresh_token: empty.refreshToken });
      const page = await context.newPage();
      await page.goto(`${origin}/week`);
      await page.waitForSelector("[data-week-grid]", { timeout: 60_000 });
      await networkQuiet(page);
      const count = await page.evaluate(() => {
        const inside = (selector) => {
          const element = document.querySelector(selector);
          return element ? element.getElementsByTagName("*").length + 1 : 0;
        };
        return {
          all: document.getElementsByTagName("*").length,
          head: inside("head"),
          preloads: document.querySelectorAll('head link[rel="modulepreload"]').length,
          main: inside("main"),
          grid: inside("[data-week-grid]"),
        };
      });
      console.log(
        `elements of the calendar with an empty week, once quiet: ${count.all} ` +
          `(<head> ${count.head}, of them ${count.preloads} module preload links; the screen's <main> ${count.main}, its time grid ${count.grid}; ` +
          `the rest is the frame around it)`,
      );
      await context.close();
    }

    if (PROFILE) {
      const page = await warm.calendar.newPage();
      const cdp = await warm.calendar.newCDPSession(page);
      await cdp.send("Profiler.enable");
      await cdp.send("Profiler.setSamplingInterval", { interval: 200 });
      await cdp.send("Profiler.start");
      await page.goto(`${origin}/week`);
      await waitForMark(page, "calendar");
      const { profile } = await cdp.send("Profiler.stop");
      await page.close();
      const nodes = new Map(profile.nodes.map((n) => [n.id, n]));
      const self = new Map();
      for (const id of profile.samples) {
        const { callFrame: f } = nodes.get(id);
        const key = `${f.functionName || "(anonymous)"} ${f.url.split("/").pop()}:${f.lineNumber + 1}`;
        self.set(key, (self.get(key) ?? 0) + 1);
      }
      const ms = (profile.endTime - profile.startTime) / 1000 / profile.samples.length;
      console.log(`\nCPU profile of a warm visit to the calendar up to its first task (${profile.samples.length} samples), self time:`);
      for (const [key, n] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 25)) console.log(`  ${(n * ms).toFixed(0).padStart(6)} ms  ${key}`);
    }

    // ---- the whole build ----
    let codeTotal = 0;
    let codeCount = 0;
    let allTotal = 0;
    for (const [path, size] of sizes) {
      allTotal += size.br;
      if (isCode(path)) {
        codeTotal += size.br;
        codeCount += 1;
      }
    }
    console.log(`\nwhole build, Brotli 11: ${kib(codeTotal)} KiB of code in ${codeCount} files (JS, CSS, HTML, JSON); ${kib(allTotal)} KiB with images, ${sizes.size} files`);
    console.log(`summary: code before the first task (cold) ${kib(beforeCold)} KiB; calendar warm ${shown["calendar, warm"].toFixed(0)} ms vs sign-in warm ${shown["sign-in, warm"].toFixed(0)} ms vs plain file ${shown["plain file, warm"].toFixed(0)} ms`);
  } finally {
    await browser?.close();
    service.kill("SIGTERM");
    await new Promise((r) => (service.exitCode !== null ? r() : service.once("exit", r)));
    rmSync(scratch, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
