// Frame times while a block is dragged across a heavily overlapping week of 300 bindings, in Debian's
// Chromium against the real service: the figures come from the browser's own timeline (animation frames,
// long animation frames and event timing) recorded during the drag.
//
//   node bench/week/drag-bench.mjs            (ORBELA_SERVER_BIN picks the service binary; default build/)
//
// Nothing here asserts a time: it prints what it measured.

import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { freePort } from "../ports.mjs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { heavyWeek } from "./week-fixture.mjs";

const here = fileURLToPath(new URL(".", import.meta.url));
const repo = resolve(here, "../..");
const { chromium } = createRequire(join(repo, "e2e/package.json"))("playwright-core");

const BINDINGS = Number(process.env.WEEK_BENCH_BINDINGS ?? 300);
const MOVES = Number(process.env.WEEK_BENCH_MOVES ?? 240);
const ROUNDS = Number(process.env.WEEK_BENCH_ROUNDS ?? 3);
/** The interface's source folder to build (another version of it to compare, `node_modules` linked in). */
const webSource = resolve(process.env.WEEK_BENCH_WEB ?? join(repo, "web"));
const serverBin = process.env.ORBELA_SERVER_BIN ?? join(process.env.BUILD_DIR ?? join(repo, "build"), "server/orbela-server");

const pad = (n) => String(n).padStart(2, "0");
const dateKey = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;

function percentile(sorted, p) {
  if (sorted.length === 0) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

function describe(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mean = sorted.reduce((a, b) => a + b, 0) / (sorted.length || 1);
  return { n: sorted.length, mean, p50: percentile(sorted, 50), p95: percentile(sorted, 95), p99: percentile(sorted, 99), max: sorted.at(-1) ?? NaN };
}

const f1 = (x) => (Number.isFinite(x) ? x.toFixed(1) : "-");

async function main() {
  if (!existsSync(serverBin)) throw new Error(`orbela-server not found at ${serverBin}; set ORBELA_SERVER_BIN or BUILD_DIR`);
  const port = await freePort();
  const scratch = mkdtempSync(join(tmpdir(), "orbela-week-bench-"));
  const webDir = join(scratch, "web");
  const dataDir = join(scratch, "data");
  const api = `http://127.0.0.1:${port}/api`;
  const origin = `http://127.0.0.1:${port}`;

  console.log(`web build of ${webSource} for ${api} …`);
  const profile = Boolean(process.env.WEEK_BENCH_PROFILE);
  const buildArgs = ["build", "--outDir", webDir, "--emptyOutDir", "--logLevel", "warn", ...(profile ? ["--minify", "false"] : [])];
  execFileSync(join(webSource, "node_modules/.bin/vite"), buildArgs, {
    cwd: webSource,
    env: { ...process.env, VITE_API_BASE_URL: api },
    stdio: ["ignore", "inherit", "inherit"],
  });

  const env = Object.fromEntries(Object.entries(process.env).filter(([k]) => !k.startsWith("ORBELA_")));
  const service = spawn(serverBin, ["--listen", `127.0.0.1:${port}`, "--data", dataDir, "--web", webDir], { stdio: "ignore", env });
  let browser;
  try {
    for (let i = 0; ; i++) {
      try {
        if ((await fetch(`${api}/ping`)).ok) break;
      } catch {}
      if (i > 300) throw new Error("the service did not answer");
      await new Promise((r) => setTimeout(r, 100));
    }
    const today = dateKey(new Date());
    const call = async (path, method, body, token) => {
      const response = await fetch(`${api}${path}`, {
        method,
        headers: { "Content-Type": "application/json", "X-Client-Date": today, ...(token ? { Authorization: `Bearer ${token}` } : {}) },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      if (!response.ok) throw new Error(`${method} ${path}: ${response.status}`);
      return response.json().catch(() => null);
    };
    const session = await call("/auth/register", "POST", { username: `bench-${process.pid}@example.com`, password: "correct horse battery" });
    const token = session.token;

    // Seed: four roles and the heavy week, in the current week.
    const now = new Date();
    const monday = new Date(now.getFullYear(), now.getMonth(), now.getDate() - ((now.getDay() + 6) % 7));
    const weekKey = dateKey(monday);
    const colors = ["#fecaca", "#bfdbfe", "#bbf7d0", "#fef08a"];
    const roles = [];
    for (let i = 0; i < 4; i++) roles.push((await call("/roles", "POST", { name: `Role ${i}`, iconName: "star", color: colors[i], description: null, projects: [] }, token)).id);
    console.log(`seeding ${BINDINGS} bindings …`);
    const placements = heavyWeek(monday, { count: BINDINGS, days: 7 });
    for (let i = 0; i < placements.length; i += 10) {
      await Promise.all(
        placements.slice(i, i + 10).map(async (p, j) => {
          const role = roles[p.roleIndex];
          const task = await call(`/weeks/${weekKey}/goals`, "POST", { roleIds: [role], lifeRoleId: role, projectId: null, text: `Task ${i + j} with a longer title` }, token);
          await call(`/weeks/goals/${task.id}/bindings`, "POST", { date: p.date, time: p.time, durationMinutes: p.durationMinutes }, token);
        }),
      );
    }

    browser = await chromium.launch({
      executablePath: process.env.CHROMIUM_BIN ?? "/usr/bin/chromium",
      headless: true,
      args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update", "--no-first-run", "--disable-sync"],
    });
    const page = await (await browser.newContext({ viewport: { width: 1400, height: 900 }, locale: "en-US" })).newPage();
    await page.goto(`${origin}/robots.txt`);
    await page.evaluate((s) => {
      localStorage.setItem("auth_token", s.token);
      localStorage.setItem("auth_refresh_token", s.refreshToken);
      localStorage.setItem("auth_username", "bench");
      localStorage.setItem("auth_onboarded", "1");
    }, session);
    const loadStart = Date.now();
    await page.goto(`${origin}/week`);
    // Every binding is on screen: drawn as a block, or counted by the "+N" of a busy hour it does not fit in.
    await page.evaluate(() => {
      window.__benchOnScreen = () => {
        const drawn = document.querySelectorAll("[data-week-grid] [data-block]").length;
        let folded = 0;
        for (const mark of document.querySelectorAll("[data-week-grid] [data-overflow]")) folded += Number(mark.textContent?.replace("+", "")) || 0;
        return { drawn, folded };
      };
    });
    await page.waitForFunction(
      (n) => {
        const { drawn, folded } = window.__benchOnScreen();
        return drawn + folded >= n;
      },
      BINDINGS,
      { timeout: 60_000 },
    );
    const shownIn = Date.now() - loadStart;
    const { drawn, folded } = await page.evaluate(() => window.__benchOnScreen());
    await page.waitForTimeout(1000);

    const rounds = [];
    for (let round = 0; round < ROUNDS; round++) {
      // A block near the top of the visible grid, dragged in a zigzag over every day and many hours.
      const grid = await page.locator("[data-week-grid]").boundingBox();
      const handle = await page.evaluateHandle((g) => {
        const blocks = [...document.querySelectorAll("[data-week-grid] [data-block]")].map((el) => [el, el.getBoundingClientRect()]);
        blocks.sort((a, b) => a[1].top - b[1].top);
        const pick = blocks.find(([, r]) => r.top > g.y + 10 && r.height >= 28 && r.left > g.x + 60);
        return pick[0];
      }, grid);
      const start = await handle.asElement().boundingBox();
      const x0 = start.x + Math.min(20, start.width / 2);
      const y0 = start.y + 8;

      await page.evaluate(() => {
        const w = window;
        w.__bench = { frames: [], loaf: [], events: [], recording: true };
        const tick = (t) => {
          if (!w.__bench.recording) return;
          w.__bench.frames.push(t);
          requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
        try {
          w.__benchLoaf = new PerformanceObserver((list) => {
            for (const e of list.getEntries())
              w.__bench.loaf.push({
                duration: e.duration,
                blocking: e.blockingDuration ?? 0,
                render: e.renderStart ? e.startTime + e.duration - e.renderStart : 0,
                style: e.styleAndLayoutStart ? e.startTime + e.duration - e.styleAndLayoutStart : 0,
                scripts: (e.scripts ?? []).map((x) => ({ invoker: x.invoker, duration: x.duration, layout: x.forcedStyleAndLayoutDuration })),
              });
          });
          w.__benchLoaf.observe({ type: "long-animation-frame" });
        } catch {}
        try {
          w.__benchEvents = new PerformanceObserver((list) => {
            for (const e of list.getEntries()) w.__bench.events.push({ name: e.name, duration: e.duration, processing: e.processingEnd - e.processingStart });
          });
          w.__benchEvents.observe({ type: "event", durationThreshold: 16 });
        } catch {}
      });

      const cdp = profile ? await page.context().newCDPSession(page) : null;
      if (cdp) {
        await cdp.send("Profiler.enable");
        await cdp.send("Profiler.start");
      }
      const nextFrame = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
      const t0 = Date.now();
      await page.mouse.move(x0, y0);
      await page.mouse.down();
      await page.mouse.move(x0, y0 + 12, { steps: 2 });
      for (let i = 1; i <= MOVES; i++) {
        const phase = i / MOVES;
        const x = grid.x + 80 + (grid.width - 160) * (0.5 - 0.5 * Math.cos(phase * Math.PI * 2));
        const y = grid.y + 40 + (grid.height - 120) * Math.abs(Math.sin(phase * Math.PI * 3));
        await page.mouse.move(x, y);
        await nextFrame();
      }
      const dragMs = Date.now() - t0;
      if (cdp) {
        const { profile: cpu } = await cdp.send("Profiler.stop");
        const self = new Map();
        const dt = new Map(cpu.nodes.map((n) => [n.id, n]));
        const counts = new Map();
        for (const id of cpu.samples) counts.set(id, (counts.get(id) ?? 0) + 1);
        const total = cpu.samples.length;
        for (const [id, c] of counts) {
          const n = dt.get(id);
          const key = `${n.callFrame.functionName || "(anonymous)"} ${n.callFrame.url.split("/").pop()}:${n.callFrame.lineNumber}`;
          self.set(key, (self.get(key) ?? 0) + c);
        }
        console.log("  profile, self time share:");
        for (const [key, c] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 25)) console.log(`    ${((100 * c) / total).toFixed(1)}%  ${key}`);
      }
      await page.keyboard.press("Escape");
      await page.mouse.up();
      await page.waitForTimeout(300);

      const recorded = await page.evaluate(() => {
        const w = window;
        w.__bench.recording = false;
        w.__benchLoaf?.disconnect();
        w.__benchEvents?.disconnect();
        return w.__bench;
      });
      const intervals = recorded.frames.slice(1).map((t, i) => t - recorded.frames[i]);
      rounds.push({ intervals, loaf: recorded.loaf, events: recorded.events, dragMs });
    }

    const intervals = rounds.flatMap((r) => r.intervals);
    const loaf = rounds.flatMap((r) => r.loaf);
    const events = rounds.flatMap((r) => r.events).filter((e) => e.name.startsWith("pointer") || e.name.startsWith("mouse"));
    const frames = describe(intervals);
    const loafD = describe(loaf.map((l) => l.duration));
    const ev = describe(events.map((e) => e.duration));
    const slow = (ms) => intervals.filter((d) => d > ms).length;

    console.log("");
    console.log(`week planner drag — ${BINDINGS} bindings, ${MOVES} pointer moves × ${ROUNDS} rounds, Chromium ${browser.version()}`);
    console.log(`  all bindings on screen after navigation: ${shownIn} ms (${drawn} blocks drawn, ${folded} behind "+N")`);
    console.log(`  drag wall time per round: ${rounds.map((r) => r.dragMs).join(", ")} ms`);
    console.log(`  frame interval (ms)  n=${frames.n}  mean ${f1(frames.mean)}  p50 ${f1(frames.p50)}  p95 ${f1(frames.p95)}  p99 ${f1(frames.p99)}  max ${f1(frames.max)}`);
    console.log(`  frames over 20 ms (a frame missed): ${slow(20)}   over 33.4 ms: ${slow(33.4)}   over 50 ms: ${slow(50)}`);
    console.log(`  long animation frames: ${loaf.length}  duration mean ${f1(loafD.mean)}  p95 ${f1(loafD.p95)}  max ${f1(loafD.max)}  blocking total ${f1(loaf.reduce((a, l) => a + l.blocking, 0))} ms`);
    const scriptMs = loaf.reduce((a, l) => a + l.scripts.reduce((b, x) => b + x.duration, 0), 0);
    const forcedMs = loaf.reduce((a, l) => a + l.scripts.reduce((b, x) => b + (x.layout ?? 0), 0), 0);
    const styleMs = loaf.reduce((a, l) => a + l.style, 0);
    console.log(`  in long frames: scripts ${f1(scriptMs)} ms (forced style and layout ${f1(forcedMs)} ms), style and layout ${f1(styleMs)} ms`);
    console.log(`  pointer/mouse events over 16 ms: ${events.length}  duration p50 ${f1(ev.p50)}  p95 ${f1(ev.p95)}  max ${f1(ev.max)}`);
  } finally {
    await browser?.close();
    service.kill("SIGTERM");
    await new Promise((r) => service.once("exit", r));
    if (!process.env.WEEK_BENCH_KEEP) rmSync(scratch, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
