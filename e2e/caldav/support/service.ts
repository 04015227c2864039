import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { freePort } from "../../browser/support/ports";
import { serverBinary } from "../../browser/support/service";

export type StoreKind = "sqlite" | "postgresql";

const POSTGRES_SCRIPT = resolve(import.meta.dirname, "../../../scripts/postgres");

/** True when a PostgreSQL server can be started here (the throwaway-cluster script needs `pg_ctl`). */
export function postgresAvailable(): boolean {
  const root = "/usr/lib/postgresql";
  if (!existsSync(root)) return false;
  return readdirSync(root).some((version) => existsSync(join(root, version, "bin", "pg_ctl")));
}

export interface RunningService {
  origin: string;
  api: string;
  stop(): Promise<void>;
}

/**
 * The real service on a fresh store of the given kind: a SQLite file in a temporary folder, or a throwaway
 * PostgreSQL cluster that is removed again on stop.
 */
export async function startServiceOn(kind: StoreKind): Promise<RunningService> {
  const binary = serverBinary();
  if (!existsSync(binary)) throw new Error(`orbela-server not found at ${binary}; set ORBELA_SERVER_BIN or BUILD_DIR`);
  const scratch = mkdtempSync(join(tmpdir(), "orbela-caldav-"));
  const webDir = join(scratch, "web");
  mkdirSync(webDir);
  const env: NodeJS.ProcessEnv = { ...process.env };
  for (const name of Object.keys(env)) if (name.startsWith("ORBELA_")) delete env[name];
  env.ORBELA_SIGNUP_ATTEMPTS = "100000";
  const args = ["--data", join(scratch, "data"), "--web", webDir];
  let pgDir: string | null = null;
  if (kind === "postgresql") {
    // Beside the scratch folder, not in it: the cluster runs as another user, who cannot enter that folder.
    pgDir = join(tmpdir(), `orbela-caldav-pg-${process.pid}-${Math.random().toString(36).slice(2)}`);
    const url = execFileSync(POSTGRES_SCRIPT, ["start", pgDir], { encoding: "utf8" }).trim();
    args.push("--database", url);
    // Nodes on one PostgreSQL database share a signing secret; a test value, made for this run.
    env.ORBELA_TOKEN_SECRET = `caldav-e2e-${process.pid}-${Math.random().toString(36).slice(2)}-secret-secret`;
  }
  const port = await freePort();
  const origin = `http://127.0.0.1:${port}`;
  const child = spawn(binary, ["--listen", `127.0.0.1:${port}`, ...args], { stdio: ["ignore", "pipe", "pipe"], env });
  let log = "";
  child.stdout?.on("data", (chunk) => (log += chunk));
  child.stderr?.on("data", (chunk) => (log += chunk));

  const cleanUp = () => {
    if (pgDir) {
      try {
        execFileSync(POSTGRES_SCRIPT, ["stop", pgDir], { stdio: "ignore" });
      } catch {
        // Already gone.
      }
    }
    rmSync(scratch, { recursive: true, force: true });
  };
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      const exited = new Promise<void>((r) => child.once("exit", () => r()));
      child.kill("SIGTERM");
      const timer = setTimeout(() => child.kill("SIGKILL"), 10_000);
      await exited;
      clearTimeout(timer);
    }
    cleanUp();
  };

  const deadline = Date.now() + 60_000;
  for (;;) {
    if (child.exitCode !== null) {
      cleanUp();
      throw new Error(`orbela-server exited with ${child.exitCode}:\n${log}`);
    }
    try {
      if ((await fetch(`${origin}/api/ping`)).ok) break;
    } catch {
      // Not listening yet.
    }
    if (Date.now() > deadline) {
      await stop();
      throw new Error(`orbela-server did not answer within 60 s:\n${log}`);
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  return { origin, api: `${origin}/api`, stop };
}
