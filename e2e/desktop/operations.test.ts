// Every family of host operations, called from the page in the real window through the bridge.
import { execFile } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { appMounted, Driver, hostBinary, inPage, makeHome, startDisplay, waitFor, type Session } from "./harness";

const TEST_TIMEOUT = 120_000;
// A 1 × 1 PNG.
const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==",
  "base64",
);

let display: Awaited<ReturnType<typeof startDisplay>>;
let home: ReturnType<typeof makeHome>;
let driver: Driver;
let session: Session;

type Answer = { value?: unknown; error?: string; kind?: string };
const call = (command: string, args: object = {}) =>
  inPage<unknown>(session, `return await host.invoke(args[0], args[1]);`, command, args) as Promise<Answer>;
const value = async <T>(command: string, args: object = {}): Promise<T> => {
  const answer = await call(command, args);
  if (answer.error !== undefined) throw new Error(`${command}: ${answer.kind}: ${answer.error}`);
  return answer.value as T;
};

beforeAll(async () => {
  if (!existsSync(hostBinary())) throw new Error(`no desktop host at ${hostBinary()}: build it first, or set BUILD_DIR`);
  display = await startDisplay();
  home = makeHome();
  driver = await Driver.start(display.display, home.env);
  session = await driver.newSession();
  await appMounted(session);
  await session.timeouts(30_000);
}, 90_000);

afterAll(async () => {
  await session?.close();
  await driver?.stop();
  await display?.stop();
  await home?.remove();
});

describe("the window's operations, from the page", () => {
  test("window and web view queries answer what the window shows", { timeout: TEST_TIMEOUT }, async () => {
    const scale = await value<number>("window.scaleFactor");
    const cases: [string, object, (v: unknown) => void][] = [
      ["window.title", {}, (v) => expect(v).toBe("Orbela")],
      ["window.innerSize", {}, (v) => expect(v).toEqual({ width: 1200 * scale, height: 800 * scale })],
      ["webview.size", {}, (v) => expect(v).toEqual({ width: 1200 * scale, height: 800 * scale })],
      ["webview.position", {}, (v) => expect(v).toEqual({ x: 0, y: 0 })],
      ["window.theme", {}, (v) => expect(["light", "dark"]).toContain(v)],
      ["window.isVisible", {}, (v) => expect(v).toBe(true)],
      ["window.isDecorated", {}, (v) => expect(v).toBe(true)],
      ["window.isFullscreen", {}, (v) => expect(v).toBe(false)],
      ["window.getAll", {}, (v) => expect(v).toEqual([{ label: "main" }])],
      ["webview.getAll", {}, (v) => expect(v).toEqual([{ label: "main", windowLabel: "main" }])],
      ["window.availableMonitors", {}, (v) => expect((v as { size: object }[])[0].size).toEqual({ width: 1600, height: 1000 })],
      ["window.currentMonitor", {}, (v) => expect(v).toMatchObject({ size: { width: 1600, height: 1000 } })],
      ["window.monitorFromPoint", { x: 10, y: 10 }, (v) => expect(v).toMatchObject({ position: { x: 0, y: 0 } })],
      ["window.monitorFromPoint", { x: -10, y: -10 }, (v) => expect(v).toBeNull()],
      ["window.cursorPosition", {}, (v) => expect(v).toMatchObject({ x: expect.any(Number), y: expect.any(Number) })],
    ];
    for (const [command, args, check] of cases) check(await value(command, args));

    expect(await call("window.activityName")).toMatchObject({ kind: "unsupported", error: expect.stringContaining("window.activityName") });
    expect(await call("window.setTitle", { title: "x" })).toMatchObject({ kind: "refused" });

    // Without a window manager on this display the request is made but nothing maximises the window.
    expect(await call("window.internalToggleMaximize")).toEqual({ value: null });
    expect(await call("window.internalToggleMaximize")).toEqual({ value: null });
  });

  test("paths: the user's folders and text operations", { timeout: TEST_TIMEOUT }, async () => {
    const identifier = await value<string>("app.getIdentifier");
    expect(await value("path.resolveDirectory", { directory: "AppData" })).toBe(join(home.env.XDG_DATA_HOME, identifier));
    expect(await value("path.resolveDirectory", { directory: "Cache", path: "a/b" })).toBe(join(home.env.XDG_CACHE_HOME, "a/b"));
    expect(await value("path.resolveDirectory", { directory: "Home" })).toBe(home.root);
    expect(await call("path.resolveDirectory", { directory: "Home", path: "../etc" })).toMatchObject({ kind: "invalid" });
    expect(await value("path.join", { paths: ["/a", "b", "../c"] })).toBe("/a/c");
    expect(await value("path.basename", { path: "/a/b.txt" })).toBe("b.txt");
    expect(await value("path.extname", { path: "/a/b.txt" })).toBe("txt");
    expect(await value("path.isAbsolute", { path: "a" })).toBe(false);
  });

  test("images: from RGBA, from bytes and from a file", { timeout: TEST_TIMEOUT }, async () => {
    const made = await value<number>("image.new", { rgba: [1, 2, 3, 4, 5, 6, 7, 8], width: 1, height: 2 });
    expect(await value("image.size", { rid: made })).toEqual({ width: 1, height: 2 });
    expect(await value("image.rgba", { rid: made })).toEqual([1, 2, 3, 4, 5, 6, 7, 8]);
    const decoded = await value<number>("image.fromBytes", { bytes: [...PNG] });
    expect(await value("image.size", { rid: decoded })).toEqual({ width: 1, height: 1 });
    const file = join(home.root, "pixel.png");
    writeFileSync(file, PNG);
    const loaded = await value<number>("image.fromPath", { path: file });
    expect(await value<number[]>("image.rgba", { rid: loaded })).toHaveLength(4);
    expect(await call("image.fromBytes", { bytes: [1, 2, 3] })).toMatchObject({ kind: "failed" });
    await value("resources.close", { rid: made });
  });

  test("menus: a menu bar is built, changed and its item activated", { timeout: TEST_TIMEOUT }, async () => {
    await inPage(
      session,
      `window.menuEvents = [];
       await host.invoke("event.listen", { event: "menu:activated", handler: host.register((e) => window.menuEvents.push(e.payload)) });`,
    );
    const make = async (args: object) => (await value<{ rid: number }>("menu.new", args)).rid;
    const hello = await make({ kind: "item", id: "hello", text: "Hello", accelerator: "CmdOrCtrl+H" });
    const wrap = await make({ kind: "check", id: "wrap", text: "Wrap" });
    const file = await make({ kind: "submenu", text: "File", items: [hello] });
    const bar = await make({ items: [file] });
    await value("menu.append", { rid: file, items: [wrap] });
    expect(await value("menu.setAsAppMenu", { rid: bar })).toBeNull();
    await value("menu.setText", { rid: hello, text: "Hello there" });
    expect(await value("menu.text", { rid: hello })).toBe("Hello there");
    expect(await value("menu.items", { rid: file })).toMatchObject([{ id: "hello" }, { id: "wrap", kind: "check", checked: false }]);
    expect(await value("menu.get", { rid: bar, id: "wrap" })).toMatchObject({ rid: wrap });
    expect(await call("menu.setAccelerator", { rid: hello, accelerator: "Ctrl+Banana" })).toMatchObject({ kind: "invalid" });

    // The menu bar's actions are the application's, on the session bus as every GTK application's are.
    const identifier = await value<string>("app.getIdentifier");
    const activate = (action: string) =>
      promisify(execFile)(
        "gdbus",
        ["call", "--session", "--dest", identifier, "--object-path", `/${identifier.replaceAll(".", "/")}`,
         "--method", "org.gtk.Actions.Activate", action, "[]", "{}"],
        { env: driver.env },
      );
    await activate(`bar-${wrap}`);
    await waitFor("the activation to reach the page", async () =>
      (await session.execute<unknown[]>("return window.menuEvents")).length > 0 || undefined,
    );
    expect(await session.execute("return window.menuEvents")).toEqual([{ id: "wrap", rid: wrap, checked: true }]);
    expect(await value("menu.isChecked", { rid: wrap })).toBe(true);

    expect(await value("menu.popup", { rid: bar, x: 10, y: 10 })).toBeNull();
    // The default menu's editing items act on the page: Select All selects its text.
    const fallback = await value<{ rid: number }>("menu.createDefault");
    expect(await value("menu.items", { rid: fallback.rid })).toMatchObject([{ id: "edit", kind: "submenu" }]);
    const selectAll = await value<{ rid: number }>("menu.get", { rid: fallback.rid, id: "select-all" });
    expect(await value("menu.setAsAppMenu", { rid: fallback.rid })).toBe(bar);
    await session.execute("window.getSelection().removeAllRanges()");
    await activate(`bar-${selectAll.rid}`);
    await waitFor("the page's text to be selected", async () =>
      (await session.execute<number>("return window.getSelection().toString().length")) > 0 || undefined,
    );
    expect(await session.execute("return window.menuEvents.at(-1)")).toEqual({ id: "select-all", rid: selectAll.rid });
  });

  test("reveal, listeners and refusals", { timeout: TEST_TIMEOUT }, async () => {
    // This session bus has no file manager, and the test home no folder handler: the answer says so.
    const item = join(home.root, "data");
    mkdirSync(item, { recursive: true });
    const revealed = await call("opener.revealItemInDir", { path: item });
    if (revealed.error !== undefined) {
      expect(revealed).toMatchObject({ kind: "failed", error: expect.stringContaining("no file manager answered") });
    } else {
      expect(revealed).toEqual({ value: null });
    }
    expect(await call("opener.revealItemInDir", { path: "relative" })).toMatchObject({ kind: "invalid" });

    // With a handler for folders, the folder holding the item is opened instead.
    const log = join(home.root, "opened-folders.txt");
    const script = join(home.root, "record-folder");
    writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`, { mode: 0o755 });
    mkdirSync(join(home.env.XDG_DATA_HOME, "applications"), { recursive: true });
    writeFileSync(
      join(home.env.XDG_DATA_HOME, "applications", "orbela-test-folders.desktop"),
      `[Desktop Entry]\nType=Application\nName=Folder recorder\nExec=${script} %u\nNoDisplay=true\nMimeType=inode/directory;\n`,
    );
    writeFileSync(join(home.env.XDG_CONFIG_HOME, "mimeapps.list"), "[Default Applications]\ninode/directory=orbela-test-folders.desktop\n");
    await waitFor("the folder handler to be used", async () => {
      const answer = await call("opener.revealItemInDir", { path: item });
      return answer.error === undefined && existsSync(log) ? answer : undefined;
    });
    // GIO hands a local folder to the handler as its path.
    await waitFor("the folder to be opened", () => readFileSync(log, "utf8").split("\n").includes(home.root) || undefined);

    const heard = await inPage<unknown[]>(
      session,
      `const heard = [];
       const handler = host.register((e) => heard.push(e.payload));
       await host.invoke("app.registerListener", { event: "app:ping", handler });
       await host.invoke("event.emit", { event: "app:ping", payload: 1 });
       await new Promise((r) => setTimeout(r, 200));
       await host.invoke("app.removeListener", { event: "app:ping", handler });
       await host.invoke("event.emit", { event: "app:ping", payload: 2 });
       await new Promise((r) => setTimeout(r, 200));
       return heard;`,
    );
    expect(heard).toEqual({ value: [1] });

    // The inspector opens and closes again; the page keeps answering.
    expect(await call("webview.internalToggleDevtools")).toEqual({ value: null });
    expect(await call("webview.internalToggleDevtools")).toEqual({ value: null });
    expect(await value("window.title")).toBe("Orbela");
    expect(await call("window.setSize", { width: 1, height: 1 })).toMatchObject({ kind: "refused" });
  });
});
