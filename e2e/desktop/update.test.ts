// Self-updates of the installed desktop host, end to end: a key pair made here with the real minisign tool,
// an update host on 127.0.0.1 serving HTTPS with a certificate made here, and an installed copy of the host in
// a temporary prefix, driven through WebKitWebDriver under Xvfb.
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import {
  cpSync,
  existsSync,
  lstatSync,
  mkdirSync,
  readFileSync,
  readdirSync,
  readlinkSync,
  rmSync,
  statSync,
  writeFileSync,
} from "node:fs";
import { createServer, type Server } from "node:https";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { appMounted, Driver, hostBinary, inPage, makeHome, startDisplay, waitFor, type Session } from "./harness";

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, "../..");
const buildDir = resolve(process.env.BUILD_DIR ?? resolve(repo, "build"));
const nextBinary = join(buildDir, "host/next-version/orbela");
const TEST_TIMEOUT = 120_000;

const run = (cmd: string, args: string[], options: { cwd?: string } = {}) =>
  execFileSync(cmd, args, { stdio: ["ignore", "pipe", "pipe"], ...options }).toString();

let scratch: string;
let prefix: string;
let folder: string;
let display: Awaited<ReturnType<typeof startDisplay>>;
let home: ReturnType<typeof makeHome>;
let updateHost: Server;
let origin: string;

/** What the update host serves: the manifest at the endpoint, archives under /download/. */
const served: { manifest: string | null; files: Map<string, Buffer>; requests: { url: string; agent: string }[] } = {
  manifest: null,
  files: new Map(),
  requests: [],
};

/** Every entry below `root`: path → type, mode and content hash (or link target), to compare folders byte for byte. */
function snapshot(root: string): Record<string, string> {
  const out: Record<string, string> = {};
  const walk = (dir: string) => {
    for (const name of readdirSync(dir).sort()) {
      const path = join(dir, name);
      const stat = lstatSync(path);
      const key = path.slice(root.length + 1);
      if (stat.isSymbolicLink()) out[key] = `link ${readlinkSync(path)}`;
      else if (stat.isDirectory()) {
        out[key] = `dir ${(stat.mode & 0o7777).toString(8)}`;
        walk(path);
      } else out[key] = `file ${(stat.mode & 0o7777).toString(8)} ${createHash("sha256").update(readFileSync(path)).digest("hex")}`;
    }
  };
  walk(root);
  return out;
}

/** A minisign key pair without a password, made with the minisign tool. */
function makeKey(name: string) {
  const pub = join(scratch, `${name}.pub`);
  const key = join(scratch, `${name}.key`);
  run("minisign", ["-G", "-W", "-p", pub, "-s", key]);
  return { key, pub, setting: readFileSync(pub).toString("base64") };
}

function sign(key: string, file: string): string {
  run("minisign", ["-S", "-s", key, "-m", file, "-x", `${file}.minisig`, "-t", "update test"]);
  return readFileSync(`${file}.minisig`).toString("base64");
}

/** Serves `archive` under its name and publishes a manifest offering it with `signature`. */
let currentName = "";
function offer(version: string, name: string, archive: Buffer, signature: string) {
  currentName = name;
  served.files.set(`/download/${name}`, archive);
  served.manifest = JSON.stringify({
    version,
    notes: "Update test",
    pub_date: "2026-12-15T12:00:00Z",
    platforms: { "linux-x86_64-dir": { url: `${origin}/download/${name}`, signature } },
  });
}

/** Checks for an update and, when one is offered, downloads and installs it; reports what happened. */
const checkAndInstall = (s: Session) =>
  inPage<{ handle: { rid: number; version: string; currentVersion: string } | null; events: unknown[] }>(
    s,
    `const handle = await host.invoke("updater.check", {});
     const events = [];
     if (!handle) return { handle, events };
     const channel = host.register((frame) => events.push(frame));
     try {
       await host.invoke("updater.downloadAndInstall", { rid: handle.rid, onEvent: { $channel: channel } });
     } catch (e) {
       return { handle, events, error: e.message, kind: e.kind };
     }
     return { handle, events };`,
  );

/** The process of the one top-level "Orbela" window, if there is one. */
function windowPid(): number | undefined {
  const env = { ...process.env, DISPLAY: display.display };
  const tree = execFileSync("xwininfo", ["-root", "-tree"], { env, stdio: ["ignore", "pipe", "ignore"] }).toString();
  const ids = [...tree.matchAll(/^\s+(0x[0-9a-f]+) "Orbela":/gm)].map((m) => m[1]);
  if (ids.length !== 1) return undefined;
  const prop = execFileSync("xprop", ["-id", ids[0], "_NET_WM_PID"], { env, stdio: ["ignore", "pipe", "ignore"] }).toString();
  const pid = Number(/= (\d+)/.exec(prop)?.[1]);
  return pid || undefined;
}

let keyA: ReturnType<typeof makeKey>;
let keyB: ReturnType<typeof makeKey>;
let driver: Driver;

beforeAll(async () => {
  for (const binary of [hostBinary(), nextBinary]) {
    if (!existsSync(binary)) throw new Error(`no ${binary}: build the host first (set BUILD_DIR to its build folder)`);
  }
  scratch = mkdtempSync(join(tmpdir(), "orbela-update-e2e-"));

  // The installed copy.
  prefix = join(scratch, "prefix");
  run("cmake", ["--install", buildDir, "--prefix", prefix]);
  folder = join(prefix, "lib/orbela");

  // The update host's certificate, trusted by the host through its test-only CA setting.
  const cert = join(scratch, "update-host.pem");
  const certKey = join(scratch, "update-host.key");
  run("openssl", [
    "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
    "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", certKey, "-out", cert,
  ]);
  updateHost = createServer({ key: readFileSync(certKey), cert: readFileSync(cert) }, (req, res) => {
    served.requests.push({ url: req.url ?? "", agent: String(req.headers["user-agent"] ?? "") });
    const path = (req.url ?? "").split("?")[0];
    if (path === "/latest/linux-x86_64.json") {
      if (served.manifest === null) return res.writeHead(204).end();
      return res.writeHead(200, { "content-type": "application/json" }).end(served.manifest);
    }
    const file = served.files.get(path);
    if (!file) return res.writeHead(404).end();
    // No Content-Length: the archive goes out in chunks of unknown total.
    res.writeHead(200, { "content-type": "application/octet-stream" });
    const step = 256 * 1024;
    for (let at = 0; at < file.length; at += step) res.write(file.subarray(at, at + step));
    res.end();
  });
  await new Promise<void>((r) => updateHost.listen(0, "127.0.0.1", r));
  const address = updateHost.address();
  origin = `https://127.0.0.1:${typeof address === "object" && address ? address.port : 0}`;

  keyA = makeKey("a");
  keyB = makeKey("b");
  display = await startDisplay();
  home = makeHome();
  driver = await Driver.start(display.display, {
    ...home.env,
    ORBELA_TEST_UPDATE_ENDPOINT: `${origin}/latest/{{target}}-{{arch}}.json?from={{current_version}}`,
    ORBELA_TEST_UPDATE_PUBKEY: keyA.setting,
    ORBELA_TEST_UPDATE_CA: cert,
  });
  // Windows are opened from the installed launcher.
  process.env.ORBELA_HOST_BIN = join(prefix, "bin/orbela");
}, 120_000);

afterAll(async () => {
  await driver?.stop();
  updateHost?.close();
  await display?.stop();
  await home?.remove();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

/** The next version's application folder packed by the release script and signed with key A. */
function releaseNextVersion() {
  const next = join(scratch, "next-folder");
  rmSync(next, { recursive: true, force: true });
  cpSync(folder, next, { recursive: true, verbatimSymlinks: true });
  cpSync(nextBinary, join(next, "orbela"));
  const out = join(scratch, "release");
  run(join(repo, "scripts/release"), ["--folder", next, "--version", "0.1.9", "--key", keyA.key, "--url-base", `${origin}/download`, "--out", out]);
  const name = "orbela-0.1.9-linux-x86_64-dir.tar.gz";
  const manifest = JSON.parse(readFileSync(join(out, "latest/linux-x86_64.json"), "utf8"));
  return { next, name, archive: readFileSync(join(out, name)), manifest };
}

describe("updates of the installed application", () => {
  test("refuses a wrongly signed, tampered or escaping archive and a version that is not newer, leaving the folder as it was", { timeout: TEST_TIMEOUT }, async () => {
    const before = snapshot(prefix);
    const { name, archive } = releaseNextVersion();

    // A "../" entry beside the application folder, signed with the right key.
    const stage = join(scratch, "escaping");
    mkdirSync(join(stage, "orbela"), { recursive: true });
    cpSync(folder, join(stage, "orbela"), { recursive: true, verbatimSymlinks: true });
    writeFileSync(join(stage, "escaped"), "outside\n");
    const escaping = join(scratch, "escaping.tar.gz");
    run("tar", ["-czPf", escaping, "-C", stage, "orbela", "orbela/../escaped"]);
    expect(run("tar", ["-tzPf", escaping])).toContain("orbela/../escaped");

    const tampered = Buffer.from(archive);
    tampered[Math.floor(tampered.length / 2)] ^= 0x01;
    const wrongKeyFile = join(scratch, "wrong-key.tar.gz");
    writeFileSync(wrongKeyFile, archive);

    const cases: [string, () => void, RegExp][] = [
      ["signed with another key", () => offer("0.1.9", name, archive, sign(keyB.key, wrongKeyFile)), /another key/],
      ["tampered", () => offer("0.1.9", name, tampered, sign(keyA.key, join(scratch, "release", name))), /does not match/],
      ["with a ../ entry", () => offer("0.1.9", "escaping.tar.gz", readFileSync(escaping), sign(keyA.key, escaping)), /climbs out/],
    ];

    const s = await driver.newSession();
    try {
      await appMounted(s);
      for (const [what, publish, reason] of cases) {
        publish();
        const outcome = await checkAndInstall(s);
        expect(outcome.error, what).toBeUndefined();
        expect(outcome.value?.handle, what).toMatchObject({ version: "0.1.9", currentVersion: "0.1.8" });
        expect(outcome.value, what).toMatchObject({ kind: "failed", error: expect.stringMatching(reason) });
        expect(snapshot(prefix), what).toEqual(before);
        // Progress came in order over the channel: Started without a length (the host sends none), every byte in
        // chunks, then Finished.
        const events = outcome.value!.events as { index: number; message: { event: string; data?: { contentLength?: null; chunkLength?: number } } }[];
        expect(events.map((e) => e.index), what).toEqual(events.map((_, i) => i));
        const messages = events.map((e) => e.message);
        expect(messages[0], what).toEqual({ event: "Started", data: { contentLength: null } });
        expect(messages.at(-1), what).toEqual({ event: "Finished" });
        const chunks = messages.filter((m) => m.event === "Progress").map((m) => m.data!.chunkLength!);
        expect(chunks.reduce((a, b) => a + b, 0), what).toBe(served.files.get(`/download/${currentName}`)!.length);
        expect(existsSync(join(prefix, "lib/escaped")) || existsSync(join(prefix, "escaped")), what).toBe(false);
      }

      // One step at a time: install refuses an update that no download verified, and a download whose archive
      // fails its signature check leaves it so.
      offer("0.1.9", name, tampered, sign(keyA.key, join(scratch, "release", name)));
      const split = await inPage<string[]>(
        s,
        `const handle = await host.invoke("updater.check", {});
         const attempt = async (command, args) => {
           try { await host.invoke(command, args); return "done"; } catch (e) { return e.kind + ": " + e.message; }
         };
         const channel = host.register(() => {});
         return [await attempt("updater.install", { rid: handle.rid }),
                 await attempt("updater.download", { rid: handle.rid, onEvent: { $channel: channel } }),
                 await attempt("updater.install", { rid: handle.rid })];`,
      );
      expect(split.value).toEqual([
        expect.stringMatching(/^failed: .*download it first/),
        expect.stringMatching(/^failed: .*does not match/),
        expect.stringMatching(/^failed: .*download it first/),
      ]);
      expect(snapshot(prefix)).toEqual(before);

      // The same version, and nothing offered at all, are no updates.
      offer("0.1.8", name, archive, sign(keyA.key, join(scratch, "release", name)));
      expect(await checkAndInstall(s)).toEqual({ value: { handle: null, events: [] } });
      served.manifest = null;
      expect(await checkAndInstall(s)).toEqual({ value: { handle: null, events: [] } });
      expect(snapshot(prefix)).toEqual(before);
      expect(served.requests.filter((r) => r.url.startsWith("/latest/")).every((r) => r.url.endsWith("?from=0.1.8"))).toBe(true);
    } finally {
      await s.close();
    }
  });

  test("installs a correctly signed archive from the prompt; the restarted window is the new version", { timeout: TEST_TIMEOUT }, async () => {
    const { next, name, archive, manifest } = releaseNextVersion();
    served.files.set(`/download/${name}`, archive);
    served.manifest = JSON.stringify(manifest);
    served.requests.length = 0;

    // The window checks at start and offers the new version; its button installs it and restarts.
    const s = await driver.newSession();
    const pid = await waitFor("the window", () => windowPid());
    await appMounted(s);
    await waitFor("the update prompt", () =>
      s.execute<string>(`return document.querySelector('[role="status"]')?.textContent ?? "";`).then((t) =>
        t.includes("A new version is available.") ? true : undefined,
      ),
    );
    await s.click('[role="status"] button').catch(() => undefined); // the process may restart before the driver's answer

    // Installed, and the process runs the installed executable again (not the replaced one it started from).
    const installed = join(folder, "orbela");
    const nextHash = createHash("sha256").update(readFileSync(nextBinary)).digest("hex");
    await waitFor(
      "the application to start again from the new version",
      () => {
        if (createHash("sha256").update(readFileSync(installed)).digest("hex") !== nextHash) return undefined;
        return windowPid() === pid && statSync(`/proc/${pid}/exe`).ino === statSync(installed).ino ? true : undefined;
      },
      60_000,
    );
    // The folder is the new version, whole, with nothing left beside it.
    expect(snapshot(folder)).toEqual(snapshot(next));
    expect(readdirSync(join(prefix, "lib"))).toEqual(["orbela"]);
    // The restarted window's own check comes from the new version.
    await waitFor("the restarted window's update check", () =>
      served.requests.some((r) => r.url.endsWith("?from=0.1.9") && r.agent === "orbela-updater/0.1.9") ? true : undefined,
    );
    try {
      process.kill(pid, "SIGTERM");
    } catch {
      // already gone
    }
    await waitFor("the restarted window to close", () => (windowPid() === undefined ? true : undefined));

    // A window of the installed application reports the new version.
    await driver.stop();
    driver = await Driver.start(display.display, { ...home.env });
    const again = await driver.newSession();
    try {
      await appMounted(again);
      expect(await inPage(again, `return host.invoke("app.getVersion");`)).toEqual({ value: "0.1.9" });
    } finally {
      await again.close();
    }
  });
});
