// The list endpoints under load on each store: SQLite, PostgreSQL with one service node, and PostgreSQL with two
// nodes on one database behind nginx (round robin). Each store starts fresh and is seeded once through the API
// with the very same requests; then, for each account size, wrk on loopback measures the first reads (no
// validator, plain JSON) of a week's calendar, the plan tab and one role's plan tab, and at the end task creation
// in a fresh account. One table: endpoint × size × store, req/s and p99.
//
//   node bench/server/stores.mjs      (needs wrk, nginx and PostgreSQL: apt-get install wrk nginx-light postgresql)
//
// Settings (environment): ORBELA_SERVER_BIN (default build/server/orbela-server, a build with the PostgreSQL
// store), STORES_SIZES (default "300,10000"), STORES_DURATION seconds per wrk run (5, after a 2-second warm-up),
// STORES_CONNECTIONS (16), STORES_THREADS (2), STORES_DB_POOL (the service's default). Nothing here asserts a
// time: it prints what it measured.

import { execFileSync, spawn } from "node:child_process";
import { randomBytes } from "node:crypto";
import { chmodSync, existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { cpus, loadavg, tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { freePort } from "../ports.mjs";

const repo = resolve(fileURLToPath(new URL(".", import.meta.url)), "../..");
const serverBin = process.env.ORBELA_SERVER_BIN ?? join(process.env.BUILD_DIR ?? join(repo, "build"), "server/orbela-server");
const SIZES = (process.env.STORES_SIZES ?? "300,10000").split(",").map(Number).filter((n) => n >= 300).sort((a, b) => a - b);
const DURATION = Number(process.env.STORES_DURATION ?? 5);
const CONNECTIONS = Number(process.env.STORES_CONNECTIONS ?? 16);
const THREADS = Number(process.env.STORES_THREADS ?? 2);
const DB_POOL = process.env.STORES_DB_POOL ?? "";

// ---------------------------------------------------------------- dates and a repeatable account

const pad = (n) => String(n).padStart(2, "0");
const dateKey = (d) => `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())}`;
const addDays = (d, n) => new Date(Date.UTC(d.getUTCFullYear(), d.getUTCMonth(), d.getUTCDate() + n));
const now = new Date();
const today = new Date(Date.UTC(now.getFullYear(), now.getMonth(), now.getDate()));
const monday = addDays(today, -((today.getUTCDay() + 6) % 7));
const todayKey = dateKey(today);
const weekKey = dateKey(monday);
const timeKey = (minutes) => `${pad(Math.floor(minutes / 60))}:${pad(minutes % 60)}`;

class Client {
  constructor(api, token = "") {
    this.api = api;
    this.token = token;
  }
  async call(method, path, body, clientDate = todayKey) {
    const r = await fetch(this.api + path, {
      method,
      headers: { "Content-Type": "application/json", "X-Client-Date": clientDate, ...(this.token ? { Authorization: `Bearer ${this.token}` } : {}) },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await r.text();
    if (!r.ok) throw new Error(`${method} ${path}: ${r.status} ${text}`);
    return text ? JSON.parse(text) : null;
  }
}

async function signUp(api, username) {
  const client = new Client(api);
  client.token = (await client.call("POST", "/auth/register", { username, password: "stores-bench-password" })).token;
  return client;
}

// Six requests in flight at a time; task i's requests depend on i only, so every store gets the same account.
async function forEach(from, to, work) {
  let next = from;
  await Promise.all(Array.from({ length: 6 }, async () => {
    while (next < to) await work(next++);
  }));
}

// Tasks 0..299 sit around this week: every fifth one repeats weekly, half of the others are placed on a day of
// this week, one in eight is closed. Tasks from 300 on are history: made in a past week, placed and closed there.
async function seed(client, roleIds, from, to) {
  await forEach(from, to, async (i) => {
    const role = [roleIds[i % roleIds.length]];
    if (i < 300) {
      const week = dateKey(addDays(monday, 7 * ((i % 5) - 2)));
      const task = await client.call("POST", `/weeks/${week}/goals`, { text: `Task ${i}`, roleIds: role, priority: [0, 2, 4][i % 3] });
      if (i % 5 === 0) {
        await client.call("POST", `/weeks/goals/${task.id}/repeats`, { kind: 0, days: 1 + (i % 127), timeOfDay: timeKey(450 + 30 * (i % 26)), durationMinutes: 30 });
      } else if (i % 2 === 0) {
        await client.call("POST", `/weeks/goals/${task.id}/bindings`, { date: dateKey(addDays(monday, i % 7)), time: i % 4 ? timeKey(360 + 15 * (i % 60)) : null, durationMinutes: i % 4 ? 45 : 0 });
      }
      if (i % 8 === 1) await client.call("PUT", `/weeks/goals/${task.id}`, { closedAt: dateKey(addDays(today, -(i % 10))) });
      return;
    }
    const week = addDays(monday, -7 * (3 + (i % 520)));
    const day = dateKey(addDays(week, i % 7));
    const task = await client.call("POST", `/weeks/${dateKey(week)}/goals`, { text: `Done long ago ${i}`, roleIds: role }, day);
    await client.call("POST", `/weeks/goals/${task.id}/bindings`, { date: day, time: timeKey(480 + 30 * (i % 20)), durationMinutes: 30 }, day);
    await client.call("PUT", `/weeks/goals/${task.id}`, { closedAt: day }, day);
  });
}

// ---------------------------------------------------------------- processes

const children = new Set();
function start(cmd, args, env = {}) {
  const proc = spawn(cmd, args, { stdio: ["ignore", "ignore", "inherit"], env: { ...process.env, ...env } });
  children.add(proc);
  proc.once("exit", () => children.delete(proc));
  return proc;
}

async function stop(proc) {
  if (!proc || proc.exitCode !== null || proc.signalCode !== null) return;
  const done = new Promise((r) => proc.once("exit", r));
  proc.kill("SIGTERM");
  await done;
}

async function waitFor(url) {
  for (let i = 0; i < 400; i++) {
    try {
      if ((await fetch(url)).status < 500) return;
    } catch {}
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`${url} did not answer`);
}

async function startNode(env, args) {
  const port = await freePort();
  const proc = start(serverBin, ["--listen", `127.0.0.1:${port}`, "--access-token-ttl", "86400", ...args], env);
  await waitFor(`http://127.0.0.1:${port}/api/ping`);
  return { proc, api: `http://127.0.0.1:${port}/api`, port };
}

// nginx in the foreground, round robin over the nodes with kept-alive upstream connections.
async function startNginx(dir, ports) {
  const port = await freePort();
  writeFileSync(join(dir, "nginx.conf"), `
worker_processes 1;
daemon off;
pid ${dir}/nginx.pid;
error_log ${dir}/nginx-error.log warn;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path ${dir}/tmp-body;
  proxy_temp_path ${dir}/tmp-proxy;
  fastcgi_temp_path ${dir}/tmp-fastcgi;
  uwsgi_temp_path ${dir}/tmp-uwsgi;
  scgi_temp_path ${dir}/tmp-scgi;
  keepalive_requests 100000;
  upstream orbela {
${ports.map((p) => `    server 127.0.0.1:${p};`).join("\n")}
    keepalive 32;
    keepalive_requests 100000;
  }
  server {
    listen 127.0.0.1:${port};
    location / {
      proxy_pass http://orbela;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
      proxy_set_header Host $host;
      proxy_buffer_size 64k;
      proxy_buffers 32 64k;
    }
  }
}
`);
  const proc = start("/usr/sbin/nginx", ["-p", dir, "-c", join(dir, "nginx.conf"), "-e", join(dir, "nginx-error.log")]);
  await waitFor(`http://127.0.0.1:${port}/api/ping`);
  return { proc, api: `http://127.0.0.1:${port}/api` };
}

// ---------------------------------------------------------------- wrk

function wrkRun(url, headers, seconds, script) {
  const args = [`-t${THREADS}`, `-c${CONNECTIONS}`, `-d${seconds}s`, "--latency"];
  if (script) args.push("-s", script);
  for (const [k, v] of Object.entries(headers)) args.push("-H", `${k}: ${v}`);
  const out = execFileSync("wrk", [...args, url], { encoding: "utf8" });
  const ms = (m) => (m ? Number(m[1]) * { us: 0.001, ms: 1, s: 1000 }[m[2]] : NaN);
  return {
    rps: Number(/Requests\/sec:\s+([\d.]+)/.exec(out)?.[1] ?? NaN),
    p99: ms(/^\s+99%\s+([\d.]+)(us|ms|s)/m.exec(out)),
    failed: Number(/Non-2xx or 3xx responses:\s+(\d+)/.exec(out)?.[1] ?? 0) + Number(/Socket errors:.*timeout (\d+)/.exec(out)?.[1] ?? 0),
  };
}

// A short unmeasured run first, so caches, pools and allocators are warm.
function wrk(url, headers, script) {
  wrkRun(url, headers, 2, script);
  return wrkRun(url, headers, DURATION, script);
}

// ---------------------------------------------------------------- run

const STORES = ["SQLite", "PostgreSQL 1 node", "PostgreSQL 2 nodes via nginx"];
const results = new Map(); // `${endpoint}|${size}|${store}` -> { rps, p99, failed, bytes }

async function measureReads(targets, client, roleIds, size) {
  const endpoints = [
    ["calendar", `/weeks/${weekKey}/calendar`],
    ["tab=plan", "/roles/goals?tab=plan"],
    ["role's tab=plan", `/roles/${roleIds[0]}/goals?tab=plan`],
  ];
  const headers = { Authorization: `Bearer ${client.token}`, "X-Client-Date": todayKey };
  for (const [name, path] of endpoints) {
    for (const { store, api } of targets) {
      const bytes = (await (await fetch(api + path, { headers })).arrayBuffer()).byteLength;
      const r = wrk(api + path, headers);
      results.set(`${name}|${size}|${store}`, { ...r, bytes });
      process.stderr.write(`  ${store}, ${size} tasks, ${name}: ${r.rps.toFixed(0)} req/s, p99 ${r.p99.toFixed(2)} ms, ${bytes} B\n`);
    }
  }
}

// Task creation, each store's run in an account of its own so the reads' account keeps its size.
async function measureWrites(targets, scratch, tag) {
  for (const [i, { store, api }] of targets.entries()) {
    const writer = await signUp(api, `writer-${tag}-${i}@example.com`);
    const role = (await writer.call("POST", "/roles", { name: "Writer" })).id;
    const script = join(scratch, `create-${tag}.lua`);
    writeFileSync(script, `wrk.method = "POST"\nwrk.body = [[${JSON.stringify({ text: "Made under load", roleIds: [role] })}]]\nwrk.headers["Content-Type"] = "application/json"\n`);
    const r = wrk(`${api}/weeks/${weekKey}/goals`, { Authorization: `Bearer ${writer.token}`, "X-Client-Date": todayKey }, script);
    results.set(`create task|-|${store}`, r);
    process.stderr.write(`  ${store}, create task: ${r.rps.toFixed(0)} req/s, p99 ${r.p99.toFixed(2)} ms\n`);
  }
}

async function runStore(targets, seeder, scratch, tag) {
  const client = await signUp(seeder, `stores-${tag}@example.com`);
  const roleIds = [];
  for (const name of ["Parent", "Colleague", "Friend", "Runner", "Reader", "Neighbour"]) roleIds.push((await client.call("POST", "/roles", { name })).id);
  let seeded = 0;
  for (const size of SIZES) {
    const t0 = Date.now();
    await seed(client, roleIds, seeded, size);
    process.stderr.write(`${targets[0].store}: seeded ${seeded}..${size} in ${((Date.now() - t0) / 1000).toFixed(0)} s\n`);
    seeded = size;
    await measureReads(targets, client, roleIds, size);
  }
  await measureWrites(targets, scratch, tag);
}

function psql(url, sql) {
  const bin = existsSync("/usr/lib/postgresql/15/bin/psql") ? "/usr/lib/postgresql/15/bin/psql" : "psql";
  execFileSync(bin, [url, "-v", "ON_ERROR_STOP=1", "-q", "-c", sql], { stdio: ["ignore", "ignore", "inherit"] });
}

const fmt = (x, digits = 0) => (Number.isFinite(x) ? x.toFixed(digits) : "-");

function printTable() {
  const W = 30;
  const cell = (r) => (r ? `${fmt(r.rps).padStart(7)} ${fmt(r.p99, 1).padStart(8)}${r.failed ? `  !${r.failed}` : ""}` : "");
  console.log(`\n${"".padEnd(23)}${STORES.map((s) => s.padEnd(W)).join("")}`);
  console.log(`${"endpoint".padEnd(16)}${"tasks".padStart(7)}${STORES.map(() => "  req/s   p99 ms".padEnd(W)).join("")}`);
  const rows = [...new Set([...results.keys()].map((k) => k.split("|").slice(0, 2).join("|")))];
  for (const row of rows) {
    const [endpoint, size] = row.split("|");
    const cells = STORES.map((s) => results.get(`${row}|${s}`));
    const bytes = cells.filter((c) => c?.bytes).map((c) => c.bytes);
    const differ = Math.max(...bytes) > 1.01 * Math.min(...bytes); // a timestamp's digits may differ, not the content
    console.log(`${endpoint.padEnd(16)}${size.padStart(7)}${cells.map((c) => cell(c).padEnd(W)).join("")}${differ ? `answers differ: ${bytes.join("/")} B` : ""}`);
  }
}

async function main() {
  if (!existsSync(serverBin)) throw new Error(`orbela-server not found at ${serverBin}; set ORBELA_SERVER_BIN or BUILD_DIR`);
  if (!/postgresql/.test(execFileSync(serverBin, ["--help"], { encoding: "utf8" }))) throw new Error(`${serverBin} has no PostgreSQL store`);
  for (const tool of ["wrk", "/usr/sbin/nginx"]) {
    try {
      execFileSync("sh", ["-c", `command -v ${tool}`], { stdio: "ignore" });
    } catch {
      throw new Error(`${tool} is missing: apt-get install wrk nginx-light postgresql`);
    }
  }
  const scratch = mkdtempSync(join(tmpdir(), "orbela-stores-"));
  chmodSync(scratch, 0o755); // the PostgreSQL cluster and nginx's workers run as other users
  const pgDir = join(scratch, "pg");
  let pgStarted = false;
  // The nodes and nginx stop first, then the database they use.
  const cleanUp = async () => {
    await Promise.all([...children].map(stop));
    if (pgStarted) execFileSync(join(repo, "scripts/postgres"), ["stop", pgDir], { stdio: "ignore" });
    pgStarted = false;
    rmSync(scratch, { recursive: true, force: true });
  };
  for (const signal of ["SIGINT", "SIGTERM"]) process.on(signal, () => cleanUp().finally(() => process.exit(130)));
  try {
    console.log(`Stores under load — wrk ${THREADS} threads, ${CONNECTIONS} connections, ${DURATION} s per run after a 2 s warm-up; ${cpus().length} cores; load average at start ${loadavg().map((l) => l.toFixed(2)).join(" ")}`);
    console.log(`service ${serverBin}; today ${todayKey}; first reads without a validator, plain JSON; task creation in a fresh account`);

    const sqlite = await startNode({}, ["--data", join(scratch, "sqlite")]);
    await runStore([{ store: STORES[0], api: sqlite.api }], sqlite.api, scratch, "sqlite");
    await stop(sqlite.proc);

    const server = execFileSync(join(repo, "scripts/postgres"), ["start", pgDir], { encoding: "utf8" }).trim();
    pgStarted = true;
    psql(server, "CREATE DATABASE orbela_stores_bench");
    const database = server.replace(/\/[^/]*$/, "/orbela_stores_bench");
    const env = { ORBELA_TOKEN_SECRET: randomBytes(32).toString("hex") }; // one secret for both nodes, never kept
    const args = ["--database", database, ...(DB_POOL ? ["--db-pool", DB_POOL] : [])];
    const one = await startNode(env, [...args, "--data", join(scratch, "node1")]);
    const two = await startNode(env, [...args, "--data", join(scratch, "node2")]);
    const nginx = await startNginx(scratch, [one.port, two.port]);
    await runStore([{ store: STORES[1], api: one.api }, { store: STORES[2], api: nginx.api }], one.api, scratch, "pg");

    printTable();
    console.log(`\nreq/s and p99 in ms of each measured run; "!n" counts non-2xx answers and timeouts in it. Everything shares ${cpus().length} cores.`);
    console.log(`load average at the end ${loadavg().map((l) => l.toFixed(2)).join(" ")}`);
  } finally {
    await cleanUp();
  }
}

main().catch((error) => {
  console.error(error.message ?? error);
  process.exit(1);
});
