import { spawn, type ChildProcess } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

export function serverBinary(): string {
  const explicit = process.env.ORBELA_SERVER_BIN;
  if (explicit) return explicit;
  const buildDir = process.env.BUILD_DIR ?? resolve(import.meta.dirname, "../../../build");
  return join(buildDir, "server", "orbela-server");
}

/** The test's environment minus any service settings it might carry (a Google client, a fixed secret). */
function serviceEnv(): NodeJS.ProcessEnv {
  const env = { ...process.env };
  for (const name of Object.keys(env)) if (name.startsWith("ORBELA_") && name !== "ORBELA_SERVER_BIN") delete env[name];
  // Every suite signs up its accounts from this one address: lift the per-address sign-up limit.
  env.ORBELA_SIGNUP_ATTEMPTS = "100000";
  return env;
}

export interface ServiceOptions {
  port: number;
  webDir: string;
  /** Reuse a data directory (a restart); a fresh one is made otherwise. */
  dataDir?: string;
  extraArgs?: string[];
}

export interface Service {
  origin: string;
  api: string;
  dataDir: string;
  options: ServiceOptions;
  stop(): Promise<void>;
  /** Stops the service and removes its data directory. */
  dispose(): Promise<void>;
}

async function waitUntilAnswering(api: string, child: ChildProcess, output: () => string): Promise<void> {
  const deadline = Date.now() + 30_000;
  while (Date.now() < deadline) {
    if (child.exitCode !== null) throw new Error(`orbela-server exited with ${child.exitCode}:\n${output()}`);
    try {
      const response = await fetch(`${api}/ping`);
      if (response.ok) return;
    } catch {
      // Not listening yet.
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`orbela-server did not answer within 30 s:\n${output()}`);
}

/** Starts the real service with a web build, on a fresh data directory unless one is given. */
export async function startService(options: ServiceOptions): Promise<Service> {
  const binary = serverBinary();
  if (!existsSync(binary)) throw new Error(`orbela-server not found at ${binary}; set ORBELA_SERVER_BIN or BUILD_DIR`);
  const dataDir = options.dataDir ?? mkdtempSync(join(tmpdir(), "orbela-e2e-data-"));
  const origin = `http://127.0.0.1:${options.port}`;
  const args = ["--listen", `127.0.0.1:${options.port}`, "--data", dataDir, "--web", options.webDir, ...(options.extraArgs ?? [])];
  const child = spawn(binary, args, { stdio: ["ignore", "pipe", "pipe"], env: serviceEnv() });
  let log = "";
  child.stdout?.on("data", (chunk) => (log += chunk));
  child.stderr?.on("data", (chunk) => (log += chunk));
  const api = `${origin}/api`;
  await waitUntilAnswering(api, child, () => log);

  const stop = async () => {
    if (child.exitCode !== null || child.signalCode !== null) return;
    const exited = new Promise<void>((r) => child.once("exit", () => r()));
    child.kill("SIGTERM");
    const timer = setTimeout(() => child.kill("SIGKILL"), 10_000);
    await exited;
    clearTimeout(timer);
  };
  return {
    origin,
    api,
    dataDir,
    options: { ...options, dataDir },
    stop,
    async dispose() {
      await stop();
      if (!options.dataDir) rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

export interface Account {
  email: string;
  password: string;
  token: string;
  refreshToken: string;
}

let accountCounter = 0;

/** Creates an account through the service's API (as the sign-up screen would). */
export async function createAccount(api: string, prefix = "user"): Promise<Account> {
  accountCounter += 1;
  const email = `${prefix}-${process.pid}-${accountCounter}@example.com`;
  const password = "correct horse battery";
  const response = await fetch(`${api}/auth/register`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ username: email, password }),
  });
  if (!response.ok) throw new Error(`register failed: ${response.status} ${await response.text()}`);
  const session = (await response.json()) as { token: string; refreshToken: string };
  return { email, password, token: session.token, refreshToken: session.refreshToken };
}
