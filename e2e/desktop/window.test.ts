// The real Orbela window under a virtual display, driven through WebKitWebDriver.
import { execFileSync, spawn } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { createServer, type Server } from "node:http";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { appMounted, Driver, hostBinary, inPage, makeHome, sleep, startDisplay, waitFor, type Session } from "./harness";

const here = dirname(fileURLToPath(import.meta.url));
const artifacts = resolve(here, "../artifacts");
const TEST_TIMEOUT = 90_000;

let display: Awaited<ReturnType<typeof startDisplay>>;
let home: ReturnType<typeof makeHome>;
let driver: Driver;
let openedLog: string;
let site: Server;
let siteUrl: string;

/** Registers a stand-in for the system's web browser: it only writes down the URLs it is given. */
function installUrlHandler(env: Record<string, string>, log: string) {
  const apps = join(env.XDG_DATA_HOME, "applications");
  mkdirSync(apps, { recursive: true });
  const script = join(env.HOME, "record-url");
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
  chmodSync(script, 0o755);
  const schemes = ["http", "https", "mailto", "tel"];
  writeFileSync(
    join(apps, "orbela-test-url-handler.desktop"),
    `[Desktop Entry]\nType=Application\nName=URL recorder\nExec=${script} %u\nNoDisplay=true\n` +
      `MimeType=${schemes.map((s) => `x-scheme-handler/${s};`).join("")}\n`,
  );
  writeFileSync(
    join(env.XDG_CONFIG_HOME, "mimeapps.list"),
    `[Default Applications]\n${schemes.map((s) => `x-scheme-handler/${s}=orbela-test-url-handler.desktop`).join("\n")}\n`,
  );
}

const opened = () => (existsSync(openedLog) ? readFileSync(openedLog, "utf8").split("\n").filter(Boolean) : []);

/** Top-level X windows named "Orbela", as `xwininfo` lists them: id and size. */
function orbelaWindows(): { id: string; size: string }[] {
  const tree = execFileSync("xwininfo", ["-root", "-tree"], {
    env: { ...process.env, DISPLAY: display.display },
    stdio: ["ignore", "pipe", "ignore"], // a window closing during the listing is reported, harmlessly
  }).toString();
  return [...tree.matchAll(/^\s+(0x[0-9a-f]+) "Orbela": \([^)]*\)\s+(\d+x\d+)/gm)].map((m) => ({ id: m[1], size: m[2] }));
}

beforeAll(async () => {
  if (!existsSync(hostBinary())) {
    throw new Error(`no desktop host at ${hostBinary()}: build it first, or set ORBELA_HOST_BIN or BUILD_DIR`);
  }
  display = await startDisplay();
  home = makeHome();
  openedLog = join(home.root, "opened-urls.txt");
  installUrlHandler(home.env, openedLog);
  site = createServer((req, res) => {
    res.writeHead(200, { "content-type": "text/html" });
    res.end(`<!doctype html><title>Outside page</title><p>${req.url}</p>`);
  });
  await new Promise<void>((r) => site.listen(0, "127.0.0.1", r));
  const address = site.address();
  siteUrl = `http://127.0.0.1:${typeof address === "object" && address ? address.port : 0}`;
  driver = await Driver.start(display.display, home.env);
}, 60_000);

afterAll(async () => {
  await driver?.stop();
  site?.close();
  await display?.stop();
  await home?.remove();
});

describe("the desktop window", () => {
  test("opens one window titled Orbela with a 1200 × 800 view and the interface in it", { timeout: TEST_TIMEOUT }, async () => {
    const s = await driver.newSession();
    try {
      await appMounted(s);
      expect(await s.windowRect()).toMatchObject({ width: 1200, height: 800 });
      expect(await s.execute("return [window.innerWidth, window.innerHeight]")).toEqual([1200, 800]);
      expect(orbelaWindows()).toEqual([expect.objectContaining({ size: "1200x800" })]);
      expect(await s.title()).toBe("Orbela");
      await sleep(500);
      mkdirSync(artifacts, { recursive: true });
      writeFileSync(join(artifacts, "desktop-window.png"), Buffer.from(await s.screenshot(), "base64"));
    } finally {
      await s.close();
    }
  });

  test("serves the entry page and its assets from the embedded table with their types", { timeout: TEST_TIMEOUT }, async () => {
    const s = await driver.newSession();
    try {
      await appMounted(s);
      const result = await inPage<Record<string, unknown>>(
        s,
        `const head = async (path) => { const r = await fetch(path); return [r.status, r.headers.get("content-type")]; };
         const script = document.querySelector('script[type="module"][src]').getAttribute("src");
         const style = document.querySelector('link[rel="stylesheet"]').getAttribute("href");
         const icons = [...document.querySelectorAll('link[rel="icon"]')].map((l) => [l.getAttribute("href"), l.getAttribute("type")]);
         const entry = await (await fetch("/")).text();
         return {
           origin: location.origin,
           entryIsTheDocument: entry.includes('<div id="app"></div>') && entry.includes(script),
           root: await head("/"), index: await head("/index.html"), route: await head("/week/"),
           script: await head(script), style: await head(style),
           icons: await Promise.all(icons.map(async ([href, type]) => [type, (await head(href))[1]])),
           missingScript: await head("/assets/missing-00000000.js"),
           styled: [...document.styleSheets].some((sheet) => sheet.href && sheet.cssRules.length > 0),
           host: "__ORBELA_HOST__" in window,
         };`,
      );
      expect(result.error).toBeUndefined();
      const v = result.value!;
      expect(v.origin).toBe("app://orbela");
      expect(v.entryIsTheDocument).toBe(true);
      expect(v.root).toEqual([200, "text/html"]);
      expect(v.index).toEqual([200, "text/html"]);
      expect(v.route).toEqual([200, "text/html"]);
      expect(v.script).toEqual([200, "text/javascript"]);
      expect(v.style).toEqual([200, "text/css"]);
      for (const [declared, served] of v.icons as [string, string][]) expect(served).toBe(declared);
      expect(v.missingScript).toEqual([200, "text/html"]);
      expect(v.styled).toBe(true);
      expect(v.host).toBe(true);
    } finally {
      await s.close();
    }
  });

  test("reloads the interface on one of its route paths", { timeout: TEST_TIMEOUT }, async () => {
    const s = await driver.newSession();
    try {
      await appMounted(s);
      for (const route of ["/week", "/signin/"]) {
        await s.navigate(`app://orbela${route}`);
        await appMounted(s);
        expect(await s.title()).toBe("Orbela");
        expect(await s.execute(`return "__ORBELA_HOST__" in window`)).toBe(true);
      }
    } finally {
      await s.close();
    }
  });

  test("answers paths with broken percent escapes with the interface", { timeout: TEST_TIMEOUT }, async () => {
    const s = await driver.newSession();
    try {
      await appMounted(s);
      for (const path of ["/%ZZ", "/week%", "/caf%C3", "/%zz/x?q=%"]) {
        await s.navigate(`app://orbela${path}`);
        await appMounted(s);
        expect(await s.title()).toBe("Orbela");
      }
    } finally {
      await s.close();
    }
  });

  test("starts without warnings on standard error", { timeout: TEST_TIMEOUT }, async () => {
    await waitFor("earlier windows to close", () => (orbelaWindows().length === 0 ? true : undefined));
    const child = spawn(hostBinary(), [], { env: driver.env, stdio: ["ignore", "pipe", "pipe"], detached: true });
    let stderr = "";
    child.stderr!.on("data", (d) => (stderr += d));
    try {
      await waitFor("the window", () => (orbelaWindows().some((w) => w.size === "1200x800") ? true : undefined));
      // The web view has loaded the entry page by the time its web process has been running a moment.
      await sleep(2_000);
    } finally {
      process.kill(-child.pid!, "SIGTERM");
      await new Promise((r) => (child.exitCode !== null ? r(null) : child.once("exit", r)));
      await waitFor("the window to close", () => (orbelaWindows().length === 0 ? true : undefined));
    }
    expect(stderr).not.toMatch(/WARNING|CRITICAL|deprecated|-ERROR|Gtk-|GLib-/);
  });

  test("keeps local storage and IndexedDB across a restart", { timeout: TEST_TIMEOUT }, async () => {
    const value = `kept-${Date.now()}`;
    let s = await driver.newSession();
    try {
      await appMounted(s);
      await inPage(
        s,
        `localStorage.setItem("desktop_test", args[0]);
         await new Promise((ok, fail) => {
           const open = indexedDB.open("desktop-test", 1);
           open.onupgradeneeded = () => open.result.createObjectStore("kv");
           open.onerror = () => fail(open.error);
           open.onsuccess = () => {
             const tx = open.result.transaction("kv", "readwrite");
             tx.objectStore("kv").put(args[0], "key");
             tx.oncomplete = () => { open.result.close(); ok(); };
             tx.onerror = () => fail(tx.error);
           };
         });`,
        value,
      );
    } finally {
      await s.close();
    }
    await waitFor("the first window to close", () => (orbelaWindows().length === 0 ? true : undefined));

    s = await driver.newSession();
    try {
      await appMounted(s);
      const kept = await inPage(
        s,
        `const stored = await new Promise((ok, fail) => {
           const open = indexedDB.open("desktop-test", 1);
           open.onerror = () => fail(open.error);
           open.onsuccess = () => {
             const get = open.result.transaction("kv").objectStore("kv").get("key");
             get.onsuccess = () => ok(get.result);
             get.onerror = () => fail(get.error);
           };
         });
         return [localStorage.getItem("desktop_test"), stored];`,
      );
      expect(kept).toEqual({ value: [value, value] });
    } finally {
      await s.close();
    }
  });

  test("serves its pages under the same policy as the web build: no inline script runs", { timeout: TEST_TIMEOUT }, async () => {
    const s = await driver.newSession();
    try {
      await appMounted(s);
      const result = await inPage<{ ran: boolean; refused: string[] }>(
        s,
        `const refused = [];
         document.addEventListener("securitypolicyviolation", (e) => refused.push(e.violatedDirective));
         const script = document.createElement("script");
         script.textContent = "window.__inlineRan = true";
         document.head.appendChild(script);
         await new Promise((r) => setTimeout(r, 300));
         return { ran: window.__inlineRan === true, refused };`,
      );
      expect(result.value?.ran).toBe(false);
      expect(result.value?.refused.some((d) => d.startsWith("script-src"))).toBe(true);
    } finally {
      await s.close();
    }
  });

  test("refuses operations outside the granted set and keeps running", { timeout: TEST_TIMEOUT }, async () => {
    const s = await driver.newSession();
    try {
      await appMounted(s);
      const call = (command: string, args: object = {}) =>
        inPage<{ value?: unknown; error?: string; kind?: string }>(s, `return await host.invoke(args[0], args[1]);`, command, args);
      expect(await call("process.exit")).toEqual({ error: 'operation "process.exit" is not allowed', kind: "refused" });
      expect(await call("window.setSize", { width: 10, height: 10 })).toMatchObject({ kind: "refused" });
      expect(await call("opener.openUrl", { url: "file:///etc/passwd" })).toMatchObject({ kind: "refused" });
      expect(await call("opener.openUrl", { url: "https://x\nfile:///etc/passwd" })).toMatchObject({ kind: "refused" });
      expect(await call("updater.download")).toMatchObject({ kind: "invalid" });
      expect(await call("app.getName")).toEqual({ value: "Orbela" });
      expect(await call("app.getVersion")).toEqual({ value: "0.1.8" });
      expect(await s.windowRect()).toMatchObject({ width: 1200, height: 800 });
      expect(opened()).not.toContain("file:///etc/passwd");
      expect(opened().filter((url) => url.includes("file:"))).toEqual([]);
    } finally {
      await s.close();
    }
  });

  test("gives frames inside the page no bridge: another site's frame or a sandboxed one reaches nothing", { timeout: TEST_TIMEOUT }, async () => {
    const s = await driver.newSession();
    const fromFrame = "https://example.org/from-a-frame";
    try {
      await appMounted(s);
      await s.timeouts(30_000);
      await inPage(
        s,
        `window.sameDocument = true;
         const frames = [["foreign", { src: args[0] }], ["sandboxed", { srcdoc: "<p>inside</p>" }]];
         await Promise.all(frames.map(([id, attributes]) => new Promise((loaded) => {
           const frame = Object.assign(document.createElement("iframe"), { id, ...attributes });
           if (id === "sandboxed") frame.sandbox = "allow-scripts";
           frame.onload = loaded;
           document.body.appendChild(frame);
         })));`,
        `${siteUrl}/frame`,
      );
      for (const frame of ["#foreign", "#sandboxed"]) {
        await s.switchToFrame(frame);
        const seen = await s.executeAsync<Record<string, unknown>>(
          `const done = arguments[arguments.length - 1];
           const attempt = async (fn) => {
             try {
               const answer = await Promise.race([fn(), new Promise((r) => setTimeout(() => r("no answer"), 2000))]);
               return "answered: " + JSON.stringify(answer);
             } catch (e) {
               return "threw";
             }
           };
           const handler = () => window.webkit.messageHandlers.orbela;
           const calls = [["app.getVersion", {}], ["opener.openUrl", { url: arguments[0] }], ["process.restart", {}]];
           (async () => {
             const out = {
               global: "__ORBELA_HOST__" in window,
               handler: await attempt(() => !!handler()),
               topGlobal: await attempt(() => top.__ORBELA_HOST__.invoke("app.getVersion")),
               topEvent: await attempt(() => top.dispatchEvent(new CustomEvent("orbela-host-call", {
                 cancelable: true, detail: JSON.stringify({ id: 1, message: JSON.stringify({ command: "app.getVersion" }) }) }))),
             };
             for (const [command, args] of calls) {
               const message = JSON.stringify({ command, args });
               out[command] = [
                 await attempt(() => handler().postMessage(message)),
                 await attempt(() => handler().postMessage({ message, mainFrame: true, origin: "app://orbela" })),
               ];
             }
             return out;
           })().then(done);`,
          fromFrame,
        );
        await s.switchToTop();
        expect(seen, frame).toEqual({
          global: false,
          handler: "threw",
          topGlobal: "threw",
          topEvent: "threw",
          "app.getVersion": ["threw", "threw"],
          "opener.openUrl": ["threw", "threw"],
          "process.restart": ["threw", "threw"],
        });
      }
      // The page itself still has the bridge, in the same document: nothing restarted it.
      expect(await inPage(s, `return [window.sameDocument, await host.invoke("app.getVersion")]`)).toEqual({ value: [true, "0.1.8"] });
      await sleep(500);
      expect(opened()).not.toContain(fromFrame);
    } finally {
      await s.close();
    }
  });

  test("hands a deep link from a second start to the running window as the new-URL event", { timeout: TEST_TIMEOUT }, async () => {
    const s = await driver.newSession();
    try {
      await appMounted(s);
      await inPage(
        s,
        `window.deepLinks = [];
         const id = host.register((event) => window.deepLinks.push(event.payload));
         await host.invoke("event.listen", { event: "deep-link:new-url", handler: id });`,
      );
      const second = await driver.launch(["orbela://signed-in"]);
      expect(second.code).toBe(0);
      const received = await waitFor("the new-URL event", () =>
        s.execute<string[][]>("return window.deepLinks").then((v) => (v.length ? v : undefined)),
      );
      expect(received).toEqual([["orbela://signed-in"]]);
      expect(await s.windowHandles()).toHaveLength(1);
      expect(orbelaWindows()).toHaveLength(1);
      expect(await inPage(s, `return await host.invoke("deepLink.getCurrent")`)).toEqual({ value: ["orbela://signed-in"] });
    } finally {
      await s.close();
    }
  });

  test("keeps the URL of a cold start as the current deep link", { timeout: TEST_TIMEOUT }, async () => {
    const s = await driver.newSession(["orbela://signed-in?cold=1"]);
    try {
      await appMounted(s);
      expect(await inPage(s, `return await host.invoke("deepLink.getCurrent")`)).toEqual({ value: ["orbela://signed-in?cold=1"] });
    } finally {
      await s.close();
    }
  });

  test("sends _blank and Control links to the system's URL handler and follows plain links in the view", { timeout: TEST_TIMEOUT }, async () => {
    const s = await driver.newSession();
    try {
      await appMounted(s);
      await s.execute(
        `for (const [id, href, target, top] of arguments[0]) {
           const a = document.createElement("a");
           Object.assign(a, { id, href, textContent: id });
           if (target) a.target = target;
           a.style.cssText = "position:fixed;left:20px;top:" + top + "px;z-index:2147483647;font-size:24px;background:#ff0";
           document.body.appendChild(a);
         }`,
        [
          ["blank", "https://example.org/blank", "_blank", 20],
          ["controlled", `${siteUrl}/controlled`, "", 70],
          ["plain", `${siteUrl}/plain`, "", 120],
        ],
      );
      const before = await s.currentUrl();

      await s.click("#blank");
      await waitFor("the URL handler", () => (opened().includes("https://example.org/blank") ? true : undefined));
      expect(await s.currentUrl()).toBe(before);

      await s.clickWith("#controlled", "\uE009"); // Control
      await waitFor("the URL handler", () => (opened().includes(`${siteUrl}/controlled`) ? true : undefined));
      expect(await s.currentUrl()).toBe(before);

      await s.click("#plain");
      await waitFor("the view to follow the link", () => s.currentUrl().then((u) => (u === `${siteUrl}/plain` ? u : undefined)));
      expect(await s.title()).toBe("Outside page");
      // The outside page gets no bridge.
      expect(await s.execute(`return "__ORBELA_HOST__" in window`)).toBe(false);
      expect(opened()).not.toContain(`${siteUrl}/plain`);
      expect(orbelaWindows()).toHaveLength(1);
    } finally {
      await s.close();
    }
  });

  test("restarts the application on request", { timeout: TEST_TIMEOUT }, async () => {
    const s = await driver.newSession();
    const [first] = orbelaWindows();
    const xprop = execFileSync("xprop", ["-id", first.id, "_NET_WM_PID"], { env: { ...process.env, DISPLAY: display.display } });
    const pid = Number(/= (\d+)/.exec(xprop.toString())?.[1]);
    // The web content runs in a child process; a new start of the application brings a new one.
    const webProcesses = () => {
      try {
        return execFileSync("ps", ["-o", "pid=,stat=,comm=", "--ppid", String(pid)])
          .toString()
          .split("\n")
          .map((line) => line.trim().split(/\s+/))
          .filter(([, stat, comm]) => comm?.startsWith("WebKitWebProc") && !stat.startsWith("Z"))
          .map(([p]) => Number(p));
      } catch {
        return [];
      }
    };
    try {
      await appMounted(s);
      const before = webProcesses();
      expect(before.length).toBeGreaterThan(0);
      // The process goes away right after its answer, so the call is made once the driver has its own
      // answer, never awaited through it.
      await s.execute(`setTimeout(() => window.__ORBELA_HOST__.invoke("process.restart"), 200); return true;`);
      await waitFor("the application to start again", () =>
        webProcesses().some((p) => !before.includes(p)) && orbelaWindows().length === 1 ? true : undefined,
      );
      expect(orbelaWindows()).toEqual([expect.objectContaining({ size: "1200x800" })]);
    } finally {
      // The restarted instance is no longer the driver's: end it here.
      try {
        process.kill(pid, "SIGTERM");
      } catch {
        // already gone
      }
      await waitFor("the restarted window to close", () => (orbelaWindows().length === 0 ? true : undefined)).catch(() => undefined);
    }
  });
});
