// Load on the two list endpoints the interface reads most — a week's calendar and the plan tab — with wrk on
// loopback, against nginx serving the very same answer bytes as static files in the same run. Then the account
// grows (closed history spread over past weeks) and the same endpoints are measured again to show how the cost
// grows with the size of the account.
//
//   node bench/server/load.mjs        (needs wrk and nginx: apt-get install wrk nginx-light)
//
// Settings (environment): ORBELA_SERVER_BIN (default build/server/orbela-server), LOAD_SIZES (default
// "300,1000,10000,100000"), LOAD_DURATION seconds per wrk run (10), LOAD_CONNECTIONS (16), LOAD_THREADS (2),
// LOAD_KEEP_DATA=1 keeps the seeded data directory (its path is printed) for a look with sqlite3.
// Nothing here asserts a time: it prints what it measured.

import { execFileSync, spawn } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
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

async function main() {
  if (!existsSync(serverBin)) throw new Error(`orbela-server not found at ${serverBin}; set ORBELA_SERVER_BIN or BUILD_DIR`);
  for (const tool of ["wrk", "nginx"]) {
    if (!which(tool) && !existsSync(`/usr/sbin/${tool}`)) throw new Error(`${tool} is missing: apt-get install wrk nginx-light`);
  }
  const scratch = mkdtempSync(join(tmpdir(), "orbela-load-"));
  chmodSync(scratch, 0o755); // nginx workers run as another user
  mkdirSync(join(scratch, "static"), { mode: 0o755 });
  const [port, nginxPort] = [await freePort(), await freePort()];
  const api = `http://127.0.0.1:${port}/api`;
  const server = spawn(serverBin, ["--listen", `127.0.0.1:${port}`, "--data", join(scratch, "data"), "--access-token-ttl", "86400"], {
    stdio: ["ignore", "ignore", "inherit"],
    env: { ...process.env },
  });
  const nginx = startNginx(scratch, nginxPort);
  const stop = () => {
    server.kill("SIGTERM");
    nginx.kill("SIGQUIT");
  };
  process.on("exit", stop);
  try {
    await waitFor(`${api}/ping`);
    await waitFor(`http://127.0.0.1:${nginxPort}/none`);
    const client = new Client(api);
    const session = (await client.call("POST", "/auth/register", { username: "load@example.com", password: "load-bench-password" })).json;
    client.token = session.token;
    const roleIds = [];
    for (const name of ["Parent", "Colleague", "Friend", "Runner", "Reader", "Neighbour"]) {
      roleIds.push((await client.call("POST", "/roles", { name })).json.id);
    }

    console.log(`Load benchmark — wrk ${THREADS} threads, ${CONNECTIONS} connections, ${DURATION} s per run; ${cpus().length} cores; load average at start ${loadavg()[0].toFixed(2)}`);
    console.log(`today ${todayKey}, week ${weekKey}; the account: ${BASE_TASKS} tasks (${RULE_TASKS} with weekly rules) around this week, then closed history over past weeks\n`);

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
      for (const ep of endpoints) {
        const answer = await client.call("GET", ep.path);
        writeFileSync(join(scratch, "static", ep.file), answer.text, { mode: 0o644 });
        const tasks = answer.json.length ?? answer.json.goals?.length ?? "?";
        const orbela = wrk(api + ep.path, headers);
        const nginxRun = wrk(`http://127.0.0.1:${nginxPort}/${ep.file}`, headers);
        rows.push({ size, endpoint: ep.name, bytes: Buffer.byteLength(answer.text), tasks, orbela, nginx: nginxRun, load: loadavg()[0] });
        const r = rows.at(-1);
        console.log(
          `${String(size).padStart(6)} tasks  ${ep.name.padEnd(10)} answer ${String(r.bytes).padStart(7)} B (${tasks} tasks)  ` +
            `orbela ${fmt(orbela.rps).padStart(6)} req/s p50 ${fmt(orbela.p50, 2)} ms p99 ${fmt(orbela.p99, 2)} ms  ` +
            `nginx ${fmt(nginxRun.rps).padStart(6)} req/s  nginx/orbela ${fmt(nginxRun.rps / orbela.rps, 1)}×` +
            (orbela.non2xx || nginxRun.non2xx ? `  NON-2XX ${orbela.non2xx}/${nginxRun.non2xx}` : "") +
            (ep === endpoints[0] && seedSeconds > 1 ? `  (seeded in ${seedSeconds.toFixed(0)} s)` : ""),
        );
      }
    }

    console.log("\nGrowth against the 300-task account (orbela req/s at 300 ÷ req/s at the size):");
    for (const ep of endpoints) {
      const base = rows.find((r) => r.size === SIZES[0] && r.endpoint === ep.name);
      const line = rows
        .filter((r) => r.endpoint === ep.name)
        .map((r) => `${r.size}: ${fmt(base.orbela.rps / r.orbela.rps, 2)}×`)
        .join("  ");
      console.log(`  ${ep.name.padEnd(10)} ${line}`);
    }
    console.log(`load average at the end ${loadavg()[0].toFixed(2)}`);
  } finally {
    stop();
    await new Promise((r) => setTimeout(r, 300));
    if (process.env.LOAD_KEEP_DATA) console.log(`data kept in ${join(scratch, "data")}`);
    else rmSync(scratch, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error.message ?? error);
  process.exit(1);
});
