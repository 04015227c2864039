// Mixed load: many accounts reading and writing at once, with password sign-ins mixed in, on the real service.
//
// Starts the service on a fresh data directory, signs up ACCOUNTS accounts (each with two roles and a few tasks),
// runs CONNECTIONS clients for a quarter of DURATION without sign-ins (the baseline), then for DURATION seconds with them:
// each loops over a weighted mix of the calendar, the plan, the roles, the notes, task creation, task changes, note
// creation and — for a small share — a password sign-in. It prints per endpoint: requests, req/s, p50 and p99,
// non-2xx and 5xx; the reads' p50/p99 with a sign-in in flight beside the same mix without sign-ins; and afterwards checks that every write the
// service acknowledged is stored. Errors (failed connections) and 5xx must be 0, and so must lost writes.
//
// The connections are spread over MIXED_CLIENTS worker threads, so that parsing the answers (a plan is 340 KB of
// JSON) on the client's side does not set the pace.
//
// Settings (environment): ORBELA_SERVER_BIN (default build/server/orbela-server), MIXED_CONNECTIONS (256),
// MIXED_DURATION (60 seconds), MIXED_ACCOUNTS (32), MIXED_SIGNIN_SHARE (0.01), MIXED_CLIENTS (half the cores, 1 to 8).
// Run: node bench/server/mixed.mjs
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { cpus, tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { Worker, isMainThread, parentPort, workerData } from "node:worker_threads";

const repo = join(dirname(fileURLToPath(import.meta.url)), "../..");
const serverBin = process.env.ORBELA_SERVER_BIN ?? join(process.env.BUILD_DIR ?? join(repo, "build"), "server/orbela-server");
const CONNECTIONS = Number(process.env.MIXED_CONNECTIONS ?? 256);
const DURATION = Number(process.env.MIXED_DURATION ?? 60);
const ACCOUNTS = Number(process.env.MIXED_ACCOUNTS ?? 32);
const SIGNIN_SHARE = Number(process.env.MIXED_SIGNIN_SHARE ?? 0.01);
const PASSWORD = "a long enough password";
const CLIENTS = Math.max(1, Number(process.env.MIXED_CLIENTS ?? Math.min(8, Math.floor(cpus().length / 2))));

const pad = (n) => String(n).padStart(2, "0");
const dateKey = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
const today = new Date();
const monday = new Date(today);
monday.setDate(today.getDate() - ((today.getDay() + 6) % 7));
const todayKey = dateKey(today);
const weekKey = dateKey(monday);

function newId() {
  return crypto.randomUUID();
}

async function call(api, method, path, { token, body } = {}) {
  const started = performance.now();
  let status = 0;
  let json = null;
  try {
    const r = await fetch(api + path, {
      method,
      headers: {
        "Content-Type": "application/json",
        "X-Client-Date": todayKey,
        ...(token ? { Authorization: `Bearer ${token}` } : {}),
      },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    status = r.status;
    const text = await r.text();
    if (r.ok && text) json = JSON.parse(text);
  } catch {
    status = -1; // the connection failed
  }
  return { status, json, ms: performance.now() - started };
}

async function startServer(dataDir, port) {
  const proc = spawn(
    serverBin,
    ["--listen", `127.0.0.1:${port}`, "--data", dataDir, "--access-token-ttl", "86400", "--max-connections-per-address", String(CONNECTIONS * 2),
     "--signup-attempts", "1000000", "--login-client-attempts", "1000000"],
    { stdio: ["ignore", "pipe", "inherit"] },
  );
  const line = await new Promise((resolve, reject) => {
    let out = "";
    proc.stdout.on("data", (d) => {
      out += d;
      const m = /listening on (http:\/\/[^\s]+)/.exec(out);
      if (m) resolve(m[1]);
    });
    proc.on("exit", (code) => reject(new Error(`orbela-server exited with ${code}`)));
  });
  return { proc, api: `${line}/api` };
}

class Stats {
  constructor() {
    this.byName = new Map();
  }
  add(name, res) {
    let s = this.byName.get(name);
    if (!s) this.byName.set(name, (s = { times: [], non2xx: 0, fivexx: 0, failed: 0 }));
    s.times.push(res.ms);
    if (res.status === -1) s.failed++;
    else if (res.status >= 500) s.fivexx++;
    if (res.status < 200 || res.status >= 300) s.non2xx++;
  }
  merge(entries) {
    for (const [name, t] of entries) {
      let s = this.byName.get(name);
      if (!s) this.byName.set(name, (s = { times: [], non2xx: 0, fivexx: 0, failed: 0 }));
      for (const ms of t.times) s.times.push(ms);
      s.non2xx += t.non2xx;
      s.fivexx += t.fivexx;
      s.failed += t.failed;
    }
  }
}

const reads = [
  ["calendar", () => `/weeks/${weekKey}/calendar`],
  ["tab=plan", () => "/roles/goals?tab=plan"],
  ["roles", () => "/roles"],
  ["notes", () => "/notes"],
];

// One phase of the mix on this thread's connections (`first`, `first + step`, …): every connection loops over reads,
// writes and (for `signinShare` of its requests) password sign-ins. Reads are timed apart by whether a sign-in was in
// flight on any thread when they started (`inFlight`, shared by every thread).
async function runConnections({ api, accounts, first, step, seconds, signinShare, inFlight }) {
  const stats = new Stats();
  const quietReads = [];
  const busyReads = [];
  const created = accounts.map(() => []);
  const notes = accounts.map(() => []);
  const end = performance.now() + seconds * 1000;
  const connections = [];
  for (let c = first; c < CONNECTIONS; c += step) connections.push(c);
  await Promise.all(
    connections.map(async (c) => {
      const ai = c % accounts.length;
      const a = accounts[ai];
      while (performance.now() < end) {
        const roll = Math.random();
        if (roll < signinShare) {
          Atomics.add(inFlight, 0, 1);
          const res = await call(api, "POST", "/auth/login", { body: { username: a.username, password: PASSWORD } });
          Atomics.sub(inFlight, 0, 1);
          stats.add("sign-in", res);
        } else if (roll < 0.1) {
          const res = await call(api, "POST", `/weeks/${weekKey}/goals`, { token: a.token, body: { text: `Load ${c}`, roleIds: [a.roles[c % 2]] } });
          stats.add("create task", res);
          if (res.status === 201 || res.status === 200) created[ai].push(res.json.id);
        } else if (roll < 0.15) {
          const id = a.tasks[Math.floor(Math.random() * a.tasks.length)];
          stats.add("change task", await call(api, "PUT", `/weeks/goals/${id}`, { token: a.token, body: { text: `Changed by ${c}` } }));
        } else if (roll < 0.2) {
          const id = newId();
          const res = await call(api, "POST", "/notes", { token: a.token, body: { id, text: `Note from ${c}`, lifeRoleId: null, projectId: null, sortOrder: 0 } });
          stats.add("create note", res);
          if (res.status === 201 || res.status === 200) notes[ai].push(id);
        } else {
          const [name, path] = reads[Math.floor(Math.random() * reads.length)];
          const busy = Atomics.load(inFlight, 0) > 0;
          const res = await call(api, "GET", path(), { token: a.token });
          stats.add(name, res);
          (busy ? busyReads : quietReads).push(res.ms);
        }
      }
    }),
  );
  return { stats: [...stats.byName], quietReads, busyReads, created, notes };
}

if (!isMainThread) {
  parentPort.postMessage(await runConnections(workerData));
}

const percentile = (sorted, p) => (sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))] : NaN);

async function main() {
  const dataDir = mkdtempSync(join(tmpdir(), "orbela-mixed-"));
  const { proc, api } = await startServer(dataDir, 0);
  try {
    // Accounts, each with two roles and twenty tasks in this week.
    const accounts = [];
    for (let i = 0; i < ACCOUNTS; i++) {
      const username = `load${i}@example.com`;
      const signed = await call(api, "POST", "/auth/register", { body: { username, password: PASSWORD } });
      if (signed.status !== 201) throw new Error(`sign-up failed: ${signed.status}`);
      const token = signed.json.token;
      const roles = [];
      for (const name of ["Work", "Home"]) roles.push((await call(api, "POST", "/roles", { token, body: { name } })).json.id);
      const tasks = [];
      for (let t = 0; t < 20; t++) {
        const created = await call(api, "POST", `/weeks/${weekKey}/goals`, { token, body: { text: `Seed ${t}`, roleIds: [roles[t % 2]] } });
        tasks.push(created.json.id);
      }
      accounts.push({ username, token, roles, tasks, created: [], notes: [] });
    }

    // One phase of the mix: the connections spread over CLIENTS threads, their figures put together.
    const inFlight = new Int32Array(new SharedArrayBuffer(4));
    const runPhase = async (seconds, signinShare, stats) => {
      const shared = accounts.map(({ username, token, roles, tasks }) => ({ username, token, roles, tasks }));
      const parts = await Promise.all(
        Array.from({ length: CLIENTS }, (_, w) =>
          new Promise((resolve, reject) => {
            const worker = new Worker(fileURLToPath(import.meta.url), {
              workerData: { api, accounts: shared, first: w, step: CLIENTS, seconds, signinShare, inFlight },
            });
            worker.once("message", resolve);
            worker.once("error", reject);
          }),
        ),
      );
      const quietReads = [];
      const busyReads = [];
      for (const part of parts) {
        stats.merge(part.stats);
        for (const ms of part.quietReads) quietReads.push(ms);
        for (const ms of part.busyReads) busyReads.push(ms);
        part.created.forEach((ids, i) => accounts[i].created.push(...ids));
        part.notes.forEach((ids, i) => accounts[i].notes.push(...ids));
      }
      return { quietReads, busyReads };
    };

    // The same mix on the same connections without sign-ins first: the reads' own figures under this load.
    const baselineStats = new Stats();
    const baselineSeconds = Math.max(5, Math.round(DURATION / 4));
    const baseline = await runPhase(baselineSeconds, 0, baselineStats);

    // The mixed run.
    const stats = new Stats();
    const started = performance.now();
    const mixed = await runPhase(DURATION, SIGNIN_SHARE, stats);
    const seconds = (performance.now() - started) / 1000;

    // Every acknowledged write is stored.
    let acknowledged = 0;
    let lost = 0;
    for (const a of accounts) {
      const plan = await call(api, "GET", `/weeks/${weekKey}/tasks`, { token: a.token });
      const taskIds = new Set((plan.json ?? []).map((t) => String(t.id)));
      const notes = await call(api, "GET", "/notes", { token: a.token });
      const noteIds = new Set((notes.json ?? []).map((n) => String(n.id)));
      for (const id of a.created) {
        acknowledged++;
        if (!taskIds.has(String(id))) lost++;
      }
      for (const id of a.notes) {
        acknowledged++;
        if (!noteIds.has(id)) lost++;
      }
    }

    console.log(`Mixed load: ${CONNECTIONS} connections over ${CLIENTS} client threads for ${DURATION} s, ${ACCOUNTS} accounts, sign-ins ${(SIGNIN_SHARE * 100).toFixed(1)} % of requests`);
    console.log("endpoint        requests    req/s   p50 ms   p99 ms  non-2xx   5xx  failed");
    let total = 0;
    let fivexx = 0;
    let failed = 0;
    for (const [name, s] of [...stats.byName].sort()) {
      const sorted = s.times.slice().sort((x, y) => x - y);
      total += sorted.length;
      fivexx += s.fivexx;
      failed += s.failed;
      console.log(
        `${name.padEnd(14)} ${String(sorted.length).padStart(9)} ${(sorted.length / seconds).toFixed(0).padStart(8)} ${percentile(sorted, 50).toFixed(1).padStart(8)} ${percentile(sorted, 99).toFixed(1).padStart(8)} ${String(s.non2xx).padStart(8)} ${String(s.fivexx).padStart(5)} ${String(s.failed).padStart(7)}`,
      );
    }
    const sortedMs = (xs) => xs.slice().sort((x, y) => x - y);
    const baseReads = sortedMs(baseline.quietReads);
    const busyReads = sortedMs(mixed.busyReads);
    const quietReads = sortedMs(mixed.quietReads);
    console.log(`total           ${String(total).padStart(9)} ${(total / seconds).toFixed(0).padStart(8)}`);
    const row = (label, xs) =>
      console.log(`${label.padEnd(44)} ${String(xs.length).padStart(8)} ${percentile(xs, 50).toFixed(1).padStart(8)} ${percentile(xs, 99).toFixed(1).padStart(8)}`);
    console.log(`reads, same ${CONNECTIONS} connections and mix                  reads   p50 ms   p99 ms`);
    row(`no sign-ins (${baselineSeconds} s before the run)`, baseReads);
    row("during the run, no sign-in in flight", quietReads);
    row("during the run, a sign-in in flight", busyReads);
    for (const s of baselineStats.byName.values()) {
      fivexx += s.fivexx;
      failed += s.failed;
    }
    console.log(`errors (failed connections): ${failed}   5xx: ${fivexx}   writes acknowledged: ${acknowledged}   writes lost: ${lost}`);
    if (failed || fivexx || lost) process.exitCode = 1;
  } finally {
    proc.kill("SIGTERM");
    await new Promise((r) => proc.on("exit", r));
    rmSync(dataDir, { recursive: true, force: true });
  }
}

if (isMainThread) await main();
