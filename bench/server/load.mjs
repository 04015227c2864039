// Load on the two list endpoints the interface reads most — a week's calendar and the plan tab — with wrk on
// loopback, against nginx serving the very same answer bytes as static files in the same run. Then the account
// grows (closed history spread over past weeks) and the same endpoints are measured again to show how the cost
// grows with the size of the account.
//
// For each endpoint: the first read (no validator, plain JSON), the repeat read with a matching validator (304)
// beside nginx answering the same conditional request for the same bytes, and the answer's size on the wire
// with Brotli and gzip. With LOAD_BASELINE_BIN (an earlier build of the service) the first read is also measured
// on that build, on a copy of the same database, so one run shows the speed-up; the summary prints the goals'
// figures: 304 rate against nginx's, first-read speed-up, compressed size against plain.
//
//   node bench/server/load.mjs        (needs wrk and nginx: apt-get install wrk nginx-light)
//
// Settings (environment): ORBELA_SERVER_BIN (default build/server/orbela-server), LOAD_BASELINE_BIN (none),
// LOAD_SIZES (default "300,1000,10000,100000"), LOAD_DURATION seconds per wrk run (10), LOAD_CONNECTIONS (16),
// LOAD_THREADS (2), LOAD_KEEP_DATA=1 keeps the seeded data directory (its path is printed) for a look with sqlite3,
// LOAD_PROFILE=<dir> records the first reads of the calendar and the plan with `perf` (both builds) and prints
// where the time goes. Nothing here asserts a time: it prints what it measured.

import { execFileSync, spawn } from "node:child_process";
import { chmodSync, cpSync, existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { request as httpRequest } from "node:http";
import { freePort } from "../ports.mjs";
import { cpus, loadavg, tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = fileURLToPath(new URL(".", import.meta.url));
const repo = resolve(here, "../..");
const serverBin = process.env.ORBELA_SERVER_BIN ?? join(process.env.BUILD_DIR ?? join(repo, "build"), "server/orbela-server");
const SIZES = (process.env.LOAD_SIZES ?? "300,1000,10000,100000").split(",").map(Number).filter((n) => n >= 300);
const DURATION = Number(process.env.LOAD_DURATION ?? 10);
const CONNECTIONS = Number(process.env.LOAD_CONNECTIONS ?? 16);
const THREADS = Number(process.env.LOAD_THREADS ?? 2);
const baselineBin = process.env.LOAD_BASELINE_BIN ?? "";
const PROFILE_DIR = process.env.LOAD_PROFILE ?? "";
const BASE_TASKS = 300;
const RULE_TASKS = 60;

// ---------------------------------------------------------------- dates

const pad = (n) => String(n).padStart(2, "0");
const dateKey = (d) => `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())}`;
const addDays = (d, n) => new Date(Date.UTC(d.getUTCFullYear(), d.getUTCMonth(), d.getUTCDate() + n));
const mondayOf = (d) => addDays(d, -((d.getUTCDay() + 6) % 7));
const now = new Date();
const today = new Date(Date.UTC(now.getFullYear(), now.getMonth(), now.getDate()));
const todayKey = dateKey(today);
const thisMonday = mondayOf(today);
const weekKey = dateKey(thisMonday);

// A small deterministic generator, so every run seeds the same account.
let seed = 20261215;
const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
const pick = (n) => Math.floor(random() * n);

// ---------------------------------------------------------------- processes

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

function which(cmd) {
  try {
    return execFileSync("sh", ["-c", `command -v ${cmd}`], { encoding: "utf8" }).trim();
  } catch {
    return "";
  }
}

// ---------------------------------------------------------------- the service's API

class Client {
  constructor(api) {
    this.api = api;
    this.token = "";
  }
  async call(method, path, body, clientDate = todayKey) {
    const r = await fetch(this.api + path, {
      method,
      headers: {
        "Content-Type": "application/json",
        "X-Client-Date": clientDate,
        ...(this.token ? { Authorization: `Bearer ${this.token}` } : {}),
      },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await r.text();
    if (!r.ok) throw new Error(`${method} ${path}: ${r.status} ${text}`);
    return { text, json: text ? JSON.parse(text) : null };
  }
}

// Runs `work(i)` for i in [0, count) with a few requests in flight; prints progress on long runs.
async function inParallel(count, work, label) {
  let next = 0;
  let done = 0;
  const started = Date.now();
  const worker = async () => {
    while (next < count) {
      const i = next++;
      await work(i);
      done++;
      if (count >= 5000 && done % 5000 === 0) {
        const rate = done / ((Date.now() - started) / 1000);
        process.stderr.write(`  ${label}: ${done}/${count} (${rate.toFixed(0)} tasks/s)\n`);
      }
    }
  };
  await Promise.all(Array.from({ length: 6 }, worker));
}

const timeKey = (minutes) => `${pad(Math.floor(minutes / 60))}:${pad(minutes % 60)}`;

// 300 tasks around the current week: 60 with weekly rules, calendar blocks, open plan tasks, a few closed.
async function seedBase(client, roleIds) {
  const ruleStart = dateKey(addDays(thisMonday, -56));
  const ruleWeek = dateKey(addDays(thisMonday, -56));
  await inParallel(RULE_TASKS, async (i) => {
    const task = (await client.call("POST", `/weeks/${ruleWeek}/goals`, { text: `Routine ${i + 1}`, roleIds: [roleIds[i % roleIds.length]] }, ruleStart)).json;
    await client.call(
      "POST",
      `/weeks/goals/${task.id}/repeats`,
      { kind: 0, days: 1 + pick(127), timeOfDay: timeKey(7 * 60 + 30 * pick(26)), durationMinutes: 30 + 15 * pick(5) },
      ruleStart,
    );
  });
  const others = BASE_TASKS - RULE_TASKS;
  await inParallel(others, async (i) => {
    const week = dateKey(addDays(thisMonday, 7 * (pick(5) - 2)));
    const task = (await client.call("POST", `/weeks/${week}/goals`, { text: `Task ${i + 1} of the plan`, roleIds: [roleIds[pick(roleIds.length)]], priority: [0, 2, 4][pick(3)] })).json;
    if (i % 2 === 0) {
      const day = dateKey(addDays(thisMonday, pick(7)));
      const timed = pick(4) > 0;
      await client.call("POST", `/weeks/goals/${task.id}/bindings`, { date: day, time: timed ? timeKey(6 * 60 + 15 * pick(60)) : null, durationMinutes: timed ? 15 * (1 + pick(8)) : 0 });
    }
    if (i % 8 === 1) await client.call("PUT", `/weeks/goals/${task.id}`, { closedAt: dateKey(addDays(today, -pick(10))) });
  });
}

// Closed history: each task created in a past week, placed on a day of it and closed that day.
async function seedHistory(client, roleIds, from, to) {
  await inParallel(to - from, async (k) => {
    const i = from + k;
    const weeksBack = 3 + (i % 520); // spread over ten years before the plan's weeks
    const monday = addDays(thisMonday, -7 * weeksBack);
    const day = addDays(monday, i % 7);
    const dayKey = dateKey(day);
    const task = (await client.call("POST", `/weeks/${dateKey(monday)}/goals`, { text: `Done long ago ${i}`, roleIds: [roleIds[i % roleIds.length]] }, dayKey)).json;
    await client.call("POST", `/weeks/goals/${task.id}/bindings`, { date: dayKey, time: timeKey(8 * 60 + 30 * (i % 20)), durationMinutes: 30 }, dayKey);
    await client.call("PUT", `/weeks/goals/${task.id}`, { closedAt: dayKey }, dayKey);
  }, "history");
}

// ---------------------------------------------------------------- wrk and nginx

function parseWrk(out) {
  const rps = Number(/Requests\/sec:\s+([\d.]+)/.exec(out)?.[1] ?? NaN);
  const toMs = (value, unit) => Number(value) * ({ us: 0.001, ms: 1, s: 1000 }[unit] ?? NaN);
  const pct = (p) => {
    const m = new RegExp(`^\\s+${p}%\\s+([\\d.]+)(us|ms|s)`, "m").exec(out);
    return m ? toMs(m[1], m[2]) : NaN;
  };
  const non2xx = Number(/Non-2xx or 3xx responses:\s+(\d+)/.exec(out)?.[1] ?? 0);
  return { rps, p50: pct(50), p99: pct(99), non2xx };
}

// Each measured run follows a short unmeasured one, so caches and allocators are warm for both servers.
function wrk(url, headers) {
  wrkRun(url, headers, 2);
  return wrkRun(url, headers, DURATION);
}

function wrkRun(url, headers, seconds) {
  const args = [`-t${THREADS}`, `-c${CONNECTIONS}`, `-d${seconds}s`, "--latency"];
  for (const [k, v] of Object.entries(headers)) args.push("-H", `${k}: ${v}`);
  args.push(url);
  return parseWrk(execFileSync("wrk", args, { encoding: "utf8" }));
}

function startNginx(scratch, port) {
  const conf = `
worker_processes ${cpus().length};
daemon off;
pid ${scratch}/nginx.pid;
error_log ${scratch}/nginx-error.log warn;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path ${scratch}/tmp-body;
  proxy_temp_path ${scratch}/tmp-proxy;
  fastcgi_temp_path ${scratch}/tmp-fastcgi;
  uwsgi_temp_path ${scratch}/tmp-uwsgi;
  scgi_temp_path ${scratch}/tmp-scgi;
  default_type application/json;
  keepalive_requests 100000;
  server {
    listen 127.0.0.1:${port};
    root ${scratch}/static;
    location / { try_files $uri =404; }
  }
}
`;
  writeFileSync(join(scratch, "nginx.conf"), conf);
  const proc = spawn(which("nginx") || "/usr/sbin/nginx", ["-p", scratch, "-c", join(scratch, "nginx.conf"), "-e", join(scratch, "nginx-error.log")], { stdio: "ignore" });
  return proc;
}

// ---------------------------------------------------------------- run

const fmt = (x, digits = 0) => (Number.isFinite(x) ? x.toFixed(digits) : "-");

// One GET with its raw answer bytes as they come over the wire (node:http leaves codings alone).
function rawGet(url, headers) {
  return new Promise((res, rej) => {
    const req = httpRequest(url, { headers }, (r) => {
      const chunks = [];
      r.on("data", (c) => chunks.push(c));
      r.on("end", () => res({ status: r.statusCode, headers: r.headers, bytes: Buffer.concat(chunks).length }));
    });
    req.on("error", rej);
    req.end();
  });
}

// Runs `run` (a wrk measurement) under `perf record` on the process `pid` when LOAD_PROFILE is set, and prints
// the functions that took the most samples.
async function profiled(pid, name, run) {
  if (!PROFILE_DIR || !pid) return run();
  mkdirSync(PROFILE_DIR, { recursive: true });
  const file = join(PROFILE_DIR, `${name}.perf.data`);
  const perf = spawn("perf", ["record", "-F", "499", "-g", "-p", String(pid), "-o", file], { stdio: "ignore" });
  await new Promise((r) => setTimeout(r, 500));
  const result = run();
  const done = new Promise((r) => perf.once("exit", r));
  perf.kill("SIGINT");
  await done;
  const report = execFileSync("perf", ["report", "-i", file, "--stdio", "--no-children", "-g", "none", "--sort", "dso,symbol", "--percent-limit", "1.5"], {
    encoding: "utf8",
    stdio: ["ignore", "pipe", "ignore"],
    maxBuffer: 64 << 20,
  });
  writeFileSync(join(PROFILE_DIR, `${name}.txt`), report);
  const top = report.split("\n").filter((l) => /^\s+[\d.]+%/.test(l)).slice(0, 14);
  console.log(`      profile ${name} (self time, top symbols):\n` + top.map((l) => `        ${l.trim().replace(/\s+/g, " ")}`).join("\n"));
  return result;
}

function startServer(bin, dataDir, port) {
  return spawn(bin, ["--listen", `127.0.0.1:${port}`, "--data", dataDir, "--access-token-ttl", "86400"], {
    stdio: ["ignore", "ignore", "inherit"],
    env: { ...process.env },
  });
}

async function stopServer(proc) {
  if (!proc || proc.exitCode !== null) return;
  const done = new Promise((r) => proc.once("exit", r));
  proc.kill("SIGTERM");
  await done;
}

async function main() {
  if (!existsSync(serverBin)) throw new Error(`orbela-server not found at ${serverBin}; set ORBELA_SERVER_BIN or BUILD_DIR`);
  if (baselineBin && !existsSync(baselineBin)) throw new Error(`LOAD_BASELINE_BIN ${baselineBin} does not exist`);
  for (const tool of ["wrk", "nginx"]) {
    if (!which(tool) && !existsSync(`/usr/sbin/${tool}`)) throw new Error(`${tool} is missing: apt-get install wrk nginx-light`);
  }
  const scratch = mkdtempSync(join(tmpdir(), "orbela-load-"));
  chmodSync(scratch, 0o755); // nginx workers run as another user
  mkdirSync(join(scratch, "static"), { mode: 0o755 });
  const [port, nginxPort, basePort] = [await freePort(), await freePort(), await freePort()];
  const api = `http://127.0.0.1:${port}/api`;
  const baseApi = `http://127.0.0.1:${basePort}/api`;
  // With a baseline the account is seeded through the baseline build (whose database the newer build can open,
  // never the reverse); before each measurement the newer build gets a copy of that database.
  const seedDir = join(scratch, "data");
  const copyDir = join(scratch, "data-copy");
  const seedBin = baselineBin || serverBin;
  let seeder = startServer(seedBin, seedDir, baselineBin ? basePort : port);
  let measured = null;
  const nginx = startNginx(scratch, nginxPort);
  const stop = () => {
    seeder?.kill("SIGTERM");
    measured?.kill("SIGTERM");
    nginx.kill("SIGQUIT");
  };
  process.on("exit", stop);
  try {
    const seedApi = baselineBin ? baseApi : api;
    await waitFor(`${seedApi}/ping`);
    await waitFor(`http://127.0.0.1:${nginxPort}/none`);
    const client = new Client(seedApi);
    const session = (await client.call("POST", "/auth/register", { username: "load@example.com", password: "load-bench-password" })).json;
    client.token = session.token;
    const roleIds = [];
    for (const name of ["Parent", "Colleague", "Friend", "Runner", "Reader", "Neighbour"]) {
      roleIds.push((await client.call("POST", "/roles", { name })).json.id);
    }

    console.log(`Load benchmark — wrk ${THREADS} threads, ${CONNECTIONS} connections, ${DURATION} s per run; ${cpus().length} cores; load average at start ${loadavg()[0].toFixed(2)}`);
    console.log(`today ${todayKey}, week ${weekKey}; the account: ${BASE_TASKS} tasks (${RULE_TASKS} with weekly rules) around this week, then closed history over past weeks`);
    console.log(baselineBin ? `baseline build: ${baselineBin}\n` : "no baseline build (LOAD_BASELINE_BIN unset)\n");
    console.log("first read: no validator, plain JSON; 304: repeat read with the validator of the last answer; sizes: plain / br / gzip on the wire\n");

    const endpoints = [
      { name: "calendar", path: `/weeks/${weekKey}/calendar`, file: "calendar.json" },
      { name: "tab=plan", path: `/roles/goals?tab=plan`, file: "plan.json" },
      { name: "role plan", path: `/roles/${roleIds[0]}/goals?tab=plan`, file: "role-plan.json" },
    ];
    const headers = { Authorization: `Bearer ${client.token}`, "X-Client-Date": todayKey };
    const rows = [];
    let seeded = 0;
    for (const size of SIZES) {
      const t0 = Date.now();
      if (seeded === 0) {
        await seedBase(client, roleIds);
        seeded = BASE_TASKS;
      }
      if (size > seeded) {
        await seedHistory(client, roleIds, seeded, size);
        seeded = size;
      }
      const seedSeconds = (Date.now() - t0) / 1000;
      if (baselineBin) {
        // A stopped baseline leaves a checkpointed database to copy; then both builds serve the same data.
        await stopServer(seeder);
        rmSync(copyDir, { recursive: true, force: true });
        cpSync(seedDir, copyDir, { recursive: true });
        seeder = startServer(baselineBin, seedDir, basePort);
        measured = startServer(serverBin, copyDir, port);
        await waitFor(`${baseApi}/ping`);
        await waitFor(`${api}/ping`);
      }
      const orbela = new Client(api);
      orbela.token = client.token;
      for (const ep of endpoints) {
        const answer = await orbela.call("GET", ep.path);
        writeFileSync(join(scratch, "static", ep.file), answer.text, { mode: 0o644 });
        const tasks = answer.json.length ?? answer.json.goals?.length ?? "?";
        const url = api + ep.path;
        const nginxUrl = `http://127.0.0.1:${nginxPort}/${ep.file}`;
        const plain = await rawGet(url, headers);
        const br = await rawGet(url, { ...headers, "Accept-Encoding": "br" });
        const gz = await rawGet(url, { ...headers, "Accept-Encoding": "gzip" });
        const nginxTag = (await rawGet(nginxUrl, {})).headers.etag;

        const profile = ep.name !== "role plan";
        const tag = `${size}-${ep.name.replace(/\W/g, "")}`;
        const first = profile ? await profiled((measured ?? seeder).pid, `${tag}-orbela`, () => wrk(url, headers)) : wrk(url, headers);
        const base = !baselineBin ? null : profile ? await profiled(seeder.pid, `${tag}-baseline`, () => wrk(baseApi + ep.path, headers)) : wrk(baseApi + ep.path, headers);
        const nginxRun = wrk(nginxUrl, headers);
        const repeat = wrk(url, { ...headers, "If-None-Match": plain.headers.etag });
        const nginxRepeat = wrk(nginxUrl, { ...headers, "If-None-Match": nginxTag });
        rows.push({ size, endpoint: ep.name, bytes: plain.bytes, br: br.bytes, gzip: gz.bytes, tasks, first, base, nginx: nginxRun, repeat, nginxRepeat });
        const r = rows.at(-1);
        const non2xx = [first, base, nginxRun, repeat, nginxRepeat].filter(Boolean).map((x) => x.non2xx);
        console.log(
          `${String(size).padStart(6)} tasks  ${ep.name.padEnd(10)} ${String(r.bytes).padStart(7)} B / br ${String(r.br).padStart(6)} B / gzip ${String(r.gzip).padStart(6)} B (${tasks} tasks)\n` +
            `      first read: orbela ${fmt(first.rps).padStart(6)} req/s p50 ${fmt(first.p50, 2)} ms p99 ${fmt(first.p99, 2)} ms` +
            (base ? `  baseline ${fmt(base.rps).padStart(6)} req/s (${fmt(first.rps / base.rps, 2)}×)` : "") +
            `  nginx ${fmt(nginxRun.rps).padStart(6)} req/s  nginx/orbela ${fmt(nginxRun.rps / first.rps, 1)}×\n` +
            `      304:        orbela ${fmt(repeat.rps).padStart(6)} req/s p50 ${fmt(repeat.p50, 2)} ms  nginx ${fmt(nginxRepeat.rps).padStart(6)} req/s  orbela/nginx ${fmt(repeat.rps / nginxRepeat.rps, 2)}` +
            (non2xx.some((n) => n) ? `  NON-2XX ${non2xx.join("/")}` : "") +
            (ep === endpoints[0] && seedSeconds > 1 ? `  (seeded in ${seedSeconds.toFixed(0)} s)` : ""),
        );
      }
      if (baselineBin) {
        await stopServer(measured);
        measured = null;
      }
    }

    console.log("\nGrowth against the first account size (orbela first-read req/s at that size ÷ req/s at the size):");
    for (const ep of endpoints) {
      const baseRow = rows.find((r) => r.size === SIZES[0] && r.endpoint === ep.name);
      const line = rows
        .filter((r) => r.endpoint === ep.name)
        .map((r) => `${r.size}: ${fmt(baseRow.first.rps / r.first.rps, 2)}×`)
        .join("  ");
      console.log(`  ${ep.name.padEnd(10)} ${line}`);
    }

    console.log("\nGoals (calendar and tab=plan):");
    const goalRows = rows.filter((r) => r.endpoint === "calendar" || r.endpoint === "tab=plan");
    console.log("  repeat read (304) at least 0.5× nginx's conditional-request rate:");
    for (const r of goalRows) {
      console.log(`    ${String(r.size).padStart(6)} ${r.endpoint.padEnd(9)} ${fmt(r.repeat.rps / r.nginxRepeat.rps, 2)}× (${fmt(r.repeat.rps)} vs ${fmt(r.nginxRepeat.rps)} req/s)`);
    }
    console.log("  first read at least 2× the baseline build's req/s at 1 000 and 100 000 tasks:");
    for (const r of goalRows.filter((r) => r.size === 1000 || r.size === 100000 || !SIZES.includes(1000))) {
      console.log(`    ${String(r.size).padStart(6)} ${r.endpoint.padEnd(9)} ` + (r.base ? `${fmt(r.first.rps / r.base.rps, 2)}× (${fmt(r.first.rps)} vs ${fmt(r.base.rps)} req/s)` : "no baseline: set LOAD_BASELINE_BIN"));
    }
    console.log("  on the wire at most 0.15× the plain size:");
    for (const r of goalRows) {
      console.log(`    ${String(r.size).padStart(6)} ${r.endpoint.padEnd(9)} br ${fmt(r.br / r.bytes, 3)}×  gzip ${fmt(r.gzip / r.bytes, 3)}×  (${r.bytes} B plain)`);
    }
    console.log(`load average at the end ${loadavg()[0].toFixed(2)}`);
  } finally {
    stop();
    await new Promise((r) => setTimeout(r, 300));
    if (process.env.LOAD_KEEP_DATA) console.log(`data kept in ${seedDir}`);
    else rmSync(scratch, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error.message ?? error);
  process.exit(1);
});
