// Export and import of a whole account: 1 000 and 100 000 tasks. For each size a fresh service imports a
// generated export of that many tasks (with roles, projects, tags, bindings and rules), then exports it again;
// it prints the time of each step and the service's peak resident memory (VmHWM) after it. Figures only.
//
//   node bench/server/export.mjs          (ORBELA_SERVER_BIN, EXPORT_SIZES=1000,100000)
//   EXPORT_DATABASE=postgresql://… node bench/server/export.mjs      (the same on PostgreSQL)
import { spawn } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";

const serverBin = process.env.ORBELA_SERVER_BIN ?? "build/server/orbela-server";
const sizes = (process.env.EXPORT_SIZES ?? "1000,100000").split(",").map(Number);
const tokenSecret = randomBytes(32).toString("hex");
const database = process.env.EXPORT_DATABASE ? ["--database", process.env.EXPORT_DATABASE] : [];

const freePort = () =>
  new Promise((resolve) => {
    const s = createServer();
    s.listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });

const peakMiB = (pid) => {
  const line = readFileSync(`/proc/${pid}/status`, "utf8").split("\n").find((l) => l.startsWith("VmHWM:"));
  return (Number(line.split(/\s+/)[1]) / 1024).toFixed(1);
};

function documentOf(count) {
  const roles = Array.from({ length: 5 }, (_, i) => ({ id: `r${i}`, name: `Role ${i}` }));
  const projects = Array.from({ length: 20 }, (_, i) => ({ id: `p${i}`, name: `Project ${i}`, roleIds: [`r${i % 5}`] }));
  const tags = Array.from({ length: 30 }, (_, i) => ({ id: `t${i}`, name: `tag ${i}` }));
  const tasks = Array.from({ length: count }, (_, i) => {
    const day = String(1 + (i % 28)).padStart(2, "0");
    const task = {
      id: `k${i}`,
      text: `Task ${i} — задача`,
      createdAt: `2026-02-${day}T09:00:00`,
      startAt: `2026-02-${day}`,
      closedAt: i % 3 === 0 ? `2026-02-${day}` : null,
      priority: [0, 2, 4][i % 3],
      roleIds: [`r${i % 5}`],
      projectId: i % 4 === 0 ? `p${i % 20}` : null,
      tagIds: i % 2 === 0 ? [`t${i % 30}`] : [],
      calendarBindings: [{ date: `2026-03-${day}`, time: "10:00", durationMinutes: 30 }],
      bindingRepeats: [],
    };
    if (i % 10 === 0) task.bindingRepeats.push({ id: "w", kind: 0, days: 5, timeOfDay: "08:00", durationMinutes: 15 });
    return task;
  });
  return JSON.stringify({ format: "orbela-export", version: 1, roles, projects, tags, tasks, notes: [] });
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

async function startService(dir) {
  const port = await freePort();
  // PostgreSQL nodes share a token secret; this one is made for the run.
  const env = { ...process.env, ...(database.length ? { ORBELA_TOKEN_SECRET: tokenSecret } : {}) };
  const proc = spawn(serverBin, ["--listen", `127.0.0.1:${port}`, "--data", dir, "--access-token-ttl", "86400", ...database], {
    stdio: ["ignore", "ignore", "inherit"],
    env,
  });
  return { proc, port };
}

async function stopService(proc) {
  if (proc.exitCode !== null || proc.signalCode !== null) return;
  const exited = new Promise((r) => proc.once("exit", r));
  proc.kill("SIGTERM");
  await exited;
}

for (const count of sizes) {
  const dir = mkdtempSync(join(tmpdir(), "orbela-export-bench-"));
  let { proc, port } = await startService(dir);
  try {
    const api = `http://127.0.0.1:${port}/api`;
    await waitFor(`${api}/ping`);
    const reg = await fetch(`${api}/auth/register`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ username: `bench${count}-${Date.now()}@example.com`, password: "long enough password" }),
    });
    const { token } = await reg.json();
    const auth = { Authorization: `Bearer ${token}`, "X-Client-Date": "2026-03-04" };
    const body = documentOf(count);
    const idle = peakMiB(proc.pid);

    let t = performance.now();
    const imported = await fetch(`${api}/import`, { method: "POST", headers: { ...auth, "Content-Type": "application/json" }, body });
    if (imported.status !== 201) throw new Error(`import: ${imported.status} ${await imported.text()}`);
    const importMs = performance.now() - t;
    const afterImport = peakMiB(proc.pid);

    // The export on a fresh start of the same data, so that its peak is its own.
    await stopService(proc);
    ({ proc, port } = await startService(dir));
    const again = `http://127.0.0.1:${port}/api`;
    await waitFor(`${again}/ping`);
    const restarted = peakMiB(proc.pid);
    t = performance.now();
    const exported = await fetch(`${again}/export`, { headers: auth });
    const text = await exported.text();
    const exportMs = performance.now() - t;
    if (exported.status !== 200) throw new Error(`export: ${exported.status}`);
    const afterExport = peakMiB(proc.pid);

    console.log(
      `${database.length ? "postgres" : "sqlite  "} ${String(count).padStart(6)} tasks: document ${(body.length / 2 ** 20).toFixed(1)} MiB in, ` +
        `${(text.length / 2 ** 20).toFixed(1)} MiB out | import ${importMs.toFixed(0)} ms, export ${exportMs.toFixed(0)} ms | ` +
        `peak RSS ${idle} MiB idle, ${afterImport} MiB after import; restarted ${restarted} MiB, ${afterExport} MiB after export`,
    );
  } finally {
    await stopService(proc);
    rmSync(dir, { recursive: true, force: true });
  }
}
