// Starts what a desktop test needs — a virtual display, a session bus, WebKitWebDriver and a fresh
// home — and speaks W3C WebDriver to the real Orbela window.
import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, mkdirSync, existsSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

export const hostBinary = (): string =>
  process.env.ORBELA_HOST_BIN ?? resolve(process.env.BUILD_DIR ?? "../build", "host/orbela");

export const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

export async function freePort(): Promise<number> {
  return new Promise((res, rej) => {
    const server = createServer();
    server.once("error", rej);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      const port = typeof address === "object" && address ? address.port : 0;
      server.close(() => res(port));
    });
  });
}

export async function waitFor<T>(what: string, probe: () => Promise<T | undefined> | T | undefined, ms = 20_000): Promise<T> {
  const deadline = Date.now() + ms;
  let lastError: unknown;
  while (Date.now() < deadline) {
    try {
      const value = await probe();
      if (value !== undefined && value !== false) return value;
    } catch (e) {
      lastError = e;
    }
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}${lastError ? `: ${String(lastError)}` : ""}`);
}

/** Ends a child started with `detached: true`, with everything in its process group. */
function stop(child: ChildProcess | undefined): Promise<void> {
  if (!child?.pid) return Promise.resolve();
  const group = -child.pid;
  const signal = (name: NodeJS.Signals) => {
    try {
      process.kill(group, name);
      return true;
    } catch {
      return false; // the group is gone
    }
  };
  return new Promise((res) => {
    if (!signal("SIGTERM")) return res();
    const deadline = Date.now() + 5_000;
    const poll = setInterval(() => {
      if (!signal(0 as never)) {
        clearInterval(poll);
        res();
      } else if (Date.now() > deadline) {
        signal("SIGKILL");
      }
    }, 100);
  });
}

/** A fresh HOME with its XDG directories, removed by `remove`. */
export function makeHome() {
  const root = mkdtempSync(join(tmpdir(), "orbela-desktop-"));
  const dirs = {
    HOME: root,
    XDG_CONFIG_HOME: join(root, "config"),
    XDG_DATA_HOME: join(root, "data"),
    XDG_CACHE_HOME: join(root, "cache"),
    XDG_STATE_HOME: join(root, "state"),
    XDG_RUNTIME_DIR: join(root, "runtime"),
  };
  for (const d of Object.values(dirs)) mkdirSync(d, { recursive: true, mode: 0o700 });
  // Processes of the session may still be writing their caches for a moment after they were told to stop.
  const remove = async () => {
    for (let attempt = 0; ; attempt++) {
      try {
        rmSync(root, { recursive: true, force: true });
        return;
      } catch (e) {
        if (attempt >= 20) throw e;
        await sleep(250);
      }
    }
  };
  return { root, env: dirs, remove };
}

/** An X server of its own; the display number is chosen by Xvfb. */
export async function startDisplay(): Promise<{ display: string; stop: () => Promise<void> }> {
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "pipe", "pipe"],
    detached: true,
  });
  let stderr = "";
  xvfb.stderr!.on("data", (d) => (stderr += d));
  const number = await new Promise<string>((res, rej) => {
    let out = "";
    (xvfb.stdio[3] as NodeJS.ReadableStream).on("data", (d) => {
      out += d;
      if (out.includes("\n")) res(out.trim());
    });
    xvfb.once("exit", (code) => rej(new Error(`Xvfb exited (${code}): ${stderr}`)));
  });
  return { display: `:${number}`, stop: () => stop(xvfb) };
}

type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

export class WebDriverError extends Error {
  constructor(
    readonly error: string,
    message: string,
  ) {
    super(`${error}: ${message}`);
  }
}

/** WebKitWebDriver inside a session bus of its own, on the given display and home. */
export class Driver {
  private constructor(
    private readonly child: ChildProcess,
    readonly url: string,
    readonly env: NodeJS.ProcessEnv,
    private readonly log: () => string,
  ) {}

  static async start(display: string, home: Record<string, string>): Promise<Driver> {
    const port = await freePort();
    const busFile = join(home.HOME, "session-bus-address");
    // A session bus that activates no services: no portals or accessibility bus from the machine.
    const services = join(home.HOME, "bus-services");
    mkdirSync(services, { recursive: true });
    const busConfig = join(home.HOME, "session-bus.conf");
    writeFileSync(
      busConfig,
      `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=${home.HOME}</listen>
  <auth>EXTERNAL</auth>
  <servicedir>${services}</servicedir>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
`,
    );
    const env: NodeJS.ProcessEnv = {
      PATH: process.env.PATH,
      LANG: "C.UTF-8",
      DISPLAY: display,
      NO_AT_BRIDGE: "1",
      GTK_A11Y: "none",
      ...home,
    };
    const child = spawn(
      "dbus-run-session",
      ["--config-file", busConfig, "--", "sh", "-c", 'printf %s "$DBUS_SESSION_BUS_ADDRESS" > "$0" && exec WebKitWebDriver --port="$1"', busFile, String(port)],
      { env, stdio: ["ignore", "pipe", "pipe"], detached: true },
    );
    let log = "";
    child.stdout!.on("data", (d) => (log += d));
    child.stderr!.on("data", (d) => (log += d));
    const url = `http://127.0.0.1:${port}`;
    await waitFor("WebKitWebDriver", async () => {
      if (child.exitCode !== null) throw new Error(`WebKitWebDriver exited: ${log}`);
      const r = await fetch(`${url}/status`);
      return r.ok && existsSync(busFile) ? true : undefined;
    });
    const busEnv = { ...env, DBUS_SESSION_BUS_ADDRESS: readFileSync(busFile, "utf8") };
    return new Driver(child, url, busEnv, () => log);
  }

  output(): string {
    return this.log();
  }

  async newSession(args: string[] = []): Promise<Session> {
    const body = {
      capabilities: {
        alwaysMatch: {
          browserName: "Orbela",
          "webkitgtk:browserOptions": { binary: hostBinary(), args: ["--automation", ...args] },
        },
      },
    };
    const value = (await request(`${this.url}/session`, "POST", body)) as { sessionId: string };
    return new Session(`${this.url}/session/${value.sessionId}`);
  }

  /** Starts another instance of the host on the same display and bus, as a second launch would. */
  launch(args: string[]): Promise<{ code: number | null; output: string }> {
    return new Promise((res) => {
      const child = spawn(hostBinary(), args, { env: this.env, stdio: ["ignore", "pipe", "pipe"] });
      let output = "";
      child.stdout!.on("data", (d) => (output += d));
      child.stderr!.on("data", (d) => (output += d));
      child.once("exit", (code) => res({ code, output }));
    });
  }

  stop(): Promise<void> {
    return stop(this.child);
  }
}

async function request(url: string, method: string, body?: Json | object): Promise<Json> {
  const response = await fetch(url, {
    method,
    signal: AbortSignal.timeout(60_000),
    headers: body === undefined ? {} : { "content-type": "application/json; charset=utf-8" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  const parsed = text ? (JSON.parse(text) as { value: Json }) : { value: null };
  if (!response.ok) {
    const v = parsed.value as { error?: string; message?: string } | null;
    throw new WebDriverError(v?.error ?? String(response.status), v?.message ?? text);
  }
  return parsed.value;
}

export class Session {
  constructor(readonly url: string) {}

  get(path: string) {
    return request(`${this.url}${path}`, "GET");
  }
  post(path: string, body: object = {}) {
    return request(`${this.url}${path}`, "POST", body);
  }

  title() {
    return this.get("/title") as Promise<string>;
  }
  currentUrl() {
    return this.get("/url") as Promise<string>;
  }
  navigate(url: string) {
    return this.post("/url", { url });
  }
  windowRect() {
    return this.get("/window/rect") as Promise<{ x: number; y: number; width: number; height: number }>;
  }
  windowHandles() {
    return this.get("/window/handles") as Promise<string[]>;
  }
  screenshot() {
    return this.get("/screenshot") as Promise<string>;
  }
  execute<T = Json>(script: string, ...args: Json[]) {
    return this.post("/execute/sync", { script, args }) as Promise<T>;
  }
  /** Runs an async function body; `done` is its last argument. */
  executeAsync<T = Json>(script: string, ...args: Json[]) {
    return this.post("/execute/async", { script, args }) as Promise<T>;
  }
  findElement(css: string) {
    return this.post("/element", { using: "css selector", value: css }) as Promise<Record<string, string>>;
  }
  async click(css: string) {
    const element = await this.findElement(css);
    const id = Object.values(element)[0];
    return this.post(`/element/${id}/click`);
  }
  /** Presses `key` (a WebDriver key code) around a click on the element's centre. */
  async clickWith(css: string, key: string) {
    const element = await this.findElement(css);
    return this.post("/actions", {
      actions: [
        { type: "key", id: "keyboard", actions: [{ type: "keyDown", value: key }, { type: "pause", duration: 0 }, { type: "pause", duration: 0 }, { type: "keyUp", value: key }] },
        {
          type: "pointer",
          id: "mouse",
          parameters: { pointerType: "mouse" },
          actions: [
            { type: "pointerMove", origin: element, x: 0, y: 0 },
            { type: "pointerDown", button: 0 },
            { type: "pointerUp", button: 0 },
            { type: "pause", duration: 0 },
          ],
        },
      ],
    });
  }
  /** Makes the frame shown by the element `css` (in the current browsing context) the one scripts run in. */
  async switchToFrame(css: string) {
    return this.post("/frame", { id: await this.findElement(css) });
  }
  switchToTop() {
    return this.post("/frame", { id: null });
  }
  async timeouts(script: number) {
    return this.post("/timeouts", { script });
  }
  async close() {
    try {
      await request(this.url, "DELETE");
    } catch {
      // the window may already be gone
    }
  }
}

/**
 * Registers a stand-in for the system's web browser in `home`: every http, https, mailto and tel address the
 * application hands to the system is written to `log`, one a line, instead of being opened. Gives the reader of
 * that log.
 */
export function installUrlRecorder(home: Record<string, string>, log: string): () => string[] {
  const apps = join(home.XDG_DATA_HOME, "applications");
  mkdirSync(apps, { recursive: true });
  const script = join(home.HOME, "record-url");
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`, { mode: 0o755 });
  const schemes = ["http", "https", "mailto", "tel"];
  writeFileSync(
    join(apps, "orbela-test-url-recorder.desktop"),
    `[Desktop Entry]\nType=Application\nName=URL recorder\nExec=${script} %u\nNoDisplay=true\n` +
      `MimeType=${schemes.map((s) => `x-scheme-handler/${s};`).join("")}\n`,
  );
  writeFileSync(
    join(home.XDG_CONFIG_HOME, "mimeapps.list"),
    `[Default Applications]\n${schemes.map((s) => `x-scheme-handler/${s}=orbela-test-url-recorder.desktop`).join("\n")}\n`,
  );
  return () => (existsSync(log) ? readFileSync(log, "utf8").split("\n").filter(Boolean) : []);
}

/** Runs `body` as an async function in the page; it gets the host global as `host` and the arguments as `args`. */
export function inPage<T>(session: Session, body: string, ...args: unknown[]): Promise<{ value?: T; error?: string; kind?: string }> {
  return session.executeAsync(
    `const done = arguments[arguments.length - 1];
     const host = window.__ORBELA_HOST__;
     (async (...args) => { ${body} })(...Array.prototype.slice.call(arguments, 0, -1))
       .then((value) => done({ value }), (e) => done({ error: String(e && e.message || e), kind: e && e.kind }));`,
    ...(args as never[]),
  );
}

/** Waits until the interface has mounted in the window. */
export const appMounted = (s: Session) =>
  waitFor("the interface to mount", () =>
    s.execute<boolean>(`const app = document.getElementById("app"); return !!app && app.childElementCount > 0;`).then((v) => v || undefined),
  );
