// CalDAV reads of a large account beside the list reads of the JSON API: a fresh service, one account of
// 10 000 tasks (half of them placed on a day of the year around today, a tenth of those repeating weekly), then
// sequential timings over keep-alive connections of
//   - sync-collection of an unchanged collection (events and tasks), the poll every client makes,
//   - a year's calendar-query (events and tasks) with calendar data, a client's first fill,
//   - GET /api/weeks/{week}/calendar, the interface's read of a week.
// It prints the answer sizes and the median and 90th percentile of each; nothing is asserted.
//
//   node bench/dav/caldav.mjs
//
// Settings (environment): ORBELA_SERVER_BIN (default build/server/orbela-server), DAV_TASKS (10000), DAV_RUNS
// measured repeats of each read (30, after 3 unmeasured), DAV_KEEP_DATA=1 keeps the data directory.

import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { freePort } from "../ports.mjs";

const here = fileURLToPath(new URL(".", import.meta.url));
const repo = resolve(here, "../..");
const serverBin = process.env.ORBELA_SERVER_BIN ?? join(process.env.BUILD_DIR ?? join(repo, "build"), "server/orbela-server");
const TASKS = Number(process.env.DAV_TASKS ?? 10000);
const RUNS = Number(process.env.DAV_RUNS ?? 30);

const pad = (n) => String(n).padStart(2, "0");
const dateKey = (d) => `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())}`;
const icalDate = (d) => `${d.getUTCFullYear()}${pad(d.getUTCMonth() + 1)}${pad(d.getUTCDate())}T000000Z`;
const addDays = (d, n) => new Date(Date.UTC(d.getUTCFullYear(), d.getUTCMonth(), d.getUTCDate() + n));
const mondayOf = (d) => addDays(d, -((d.getUTCDay() + 6) % 7));
const now = new Date();
const today = new Date(Date.UTC(now.getFullYear(), now.getMonth(), now.getDate()));
const todayKey = dateKey(today);
const thisMonday = mondayOf(today);
const yearStart = addDays(thisMonday, -182);
const yearEnd = addDays(thisMonday, 182);

let seed = 20270103;
const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
const pick = (n) => Math.floor(random() * n);

async function waitFor(url) {
  for (let i = 0; i < 200; i++) {
    try {
      const r = await fetch(url);
      if (r.status < 500) return;
    } catch {}
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`${url} did not answer`);
}

async function call(base, token, method, path, body) {
  const r = await fetch(base + path, {
    method,
    headers: { "Content-Type": "application/json", "X-Client-Date": todayKey, Authorization: `Bearer ${token}` },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await r.text();
  if (!r.ok) throw new Error(`${method} ${path}: ${r.status} ${text}`);
  return text ? JSON.parse(text) : null;
}

async function inParallel(count, work) {
  let next = 0;
  let done = 0;
  const worker = async () => {
    while (next < count) {
      await work(next++);
      if (++done % 2000 === 0) process.stderr.write(`  seeded ${done}/${count}\n`);
    }
  };
  await Promise.all(Array.from({ length: 6 }, worker));
}

const timeKey = (minutes) => `${pad(Math.floor(minutes / 60))}:${pad(minutes % 60)}`;

async function seed_account(base, token) {
  await inParallel(TASKS, async (i) => {
    const placed = i % 2 === 0;
    const day = addDays(yearStart, pick(364));
    const week = dateKey(placed ? mondayOf(day) : addDays(thisMonday, 7 * (pick(9) - 4)));
    const task = await call(base, token, "POST", `/weeks/${week}/goals`, { text: `Task ${i + 1} of the year` });
    if (!placed) return;
    if (i % 20 === 0) {
      await call(base, token, "POST", `/weeks/goals/${task.id}/repeats`, {
        kind: 0, days: 1 + pick(127), timeOfDay: timeKey(7 * 60 + 30 * pick(26)), durationMinutes: 30,
      });
    } else {
      await call(base, token, "POST", `/weeks/goals/${task.id}/bindings`, {
        date: dateKey(day), time: pick(4) > 0 ? timeKey(6 * 60 + 15 * pick(60)) : null, durationMinutes: 45,
      });
    }
  });
}

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

// Sequential timings of one request: its answer size and the median and 90th percentile in milliseconds.
async function measure(label, send) {
  let size = 0;
  let status = 0;
  for (let i = 0; i < 3; i++) await send();
  const times = [];
  for (let i = 0; i < RUNS; i++) {
    const started = process.hrtime.bigint();
    const r = await send();
    const text = await r.text();
    times.push(Number(process.hrtime.bigint() - started) / 1e6);
    size = text.length;
    status = r.status;
  }
  times.sort((a, b) => a - b);
  console.log(
    `  ${label.padEnd(44)} ${String(status).padStart(3)}  ${(size / 1024).toFixed(1).padStart(9)} KiB` +
      `  p50 ${percentile(times, 50).toFixed(1).padStart(8)} ms  p90 ${percentile(times, 90).toFixed(1).padStart(8)} ms`,
  );
}

async function main() {
  if (!existsSync(serverBin)) throw new Error(`orbela-server not found at ${serverBin}; set ORBELA_SERVER_BIN or BUILD_DIR`);
  const dataDir = mkdtempSync(join(tmpdir(), "orbela-dav-bench-"));
  const port = await freePort();
  const origin = `http://127.0.0.1:${port}`;
  const server = spawn(serverBin, ["--listen", `127.0.0.1:${port}`, "--data", dataDir, "--access-token-ttl", "86400"], {
    stdio: ["ignore", "ignore", "inherit"],
  });
  process.on("exit", () => server.kill("SIGTERM"));
  try {
    await waitFor(`${origin}/api/ping`);
    const registered = await fetch(`${origin}/api/auth/register`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ username: "bench@example.com", password: "long enough password" }),
    }).then((r) => r.json());
    const token = registered.token;
    const key = (await call(origin, token, "POST", "/api/tokens", { name: "Bench", scope: "calendar" })).token;
    const started = Date.now();
    await seed_account(`${origin}/api`, token);
    console.log(`seeded ${TASKS} tasks in ${((Date.now() - started) / 1000).toFixed(1)} s`);

    const dav = (method, path, body, depth = "1") =>
      fetch(origin + path, {
        method,
        headers: { Authorization: `Bearer ${key}`, Depth: depth, "Content-Type": "application/xml; charset=utf-8" },
        body,
      });
    const syncBody = (tokenText) =>
      `<d:sync-collection xmlns:d="DAV:"><d:sync-token>${tokenText}</d:sync-token><d:sync-level>1</d:sync-level>` +
      `<d:prop><d:getetag/></d:prop></d:sync-collection>`;
    const queryBody = (comp) =>
      `<c:calendar-query xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav"><d:prop><d:getetag/><c:calendar-data/></d:prop>` +
      `<c:filter><c:comp-filter name="VCALENDAR"><c:comp-filter name="${comp}">` +
      `<c:time-range start="${icalDate(yearStart)}" end="${icalDate(yearEnd)}"/></c:comp-filter></c:comp-filter></c:filter></c:calendar-query>`;

    const tokens = {};
    for (const name of ["events", "tasks"]) {
      const r = await dav("REPORT", `/dav/calendars/${name}/`, syncBody(""));
      const text = await r.text();
      if (r.status !== 207) throw new Error(`first sync of ${name}: ${r.status} ${text.slice(0, 200)}`);
      tokens[name] = /<D:sync-token>([^<]*)<\/D:sync-token>/.exec(text)?.[1] ?? "";
      const objects = (text.match(/<D:response>/g) ?? []).length;
      console.log(`  first sync of ${name}: ${objects} objects, ${(text.length / 1024).toFixed(0)} KiB`);
    }

    console.log(`\n${RUNS} sequential runs each (after 3 unmeasured), one account of ${TASKS} tasks:`);
    for (const name of ["events", "tasks"]) {
      await measure(`sync-collection, ${name} unchanged`, () => dav("REPORT", `/dav/calendars/${name}/`, syncBody(tokens[name])));
    }
    for (const [name, comp] of [["events", "VEVENT"], ["tasks", "VTODO"]]) {
      await measure(`calendar-query, ${name} of a year`, () => dav("REPORT", `/dav/calendars/${name}/`, queryBody(comp)));
    }
    await measure("PROPFIND depth 0, events (ctag)", () =>
      dav("PROPFIND", "/dav/calendars/events/", `<d:propfind xmlns:d="DAV:" xmlns:cs="http://calendarserver.org/ns/"><d:prop><cs:getctag/></d:prop></d:propfind>`, "0"));
    const week = dateKey(thisMonday);
    await measure(`GET /api/weeks/${week}/calendar`, () =>
      fetch(`${origin}/api/weeks/${week}/calendar`, { headers: { Authorization: `Bearer ${token}`, "X-Client-Date": todayKey } }));
  } finally {
    server.kill("SIGTERM");
    if (process.env.DAV_KEEP_DATA === "1") console.log(`data kept in ${dataDir}`);
    else rmSync(dataDir, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
