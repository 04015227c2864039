// Desktop notifications from the page in the real window, received by a recording notification service on the
// test's session bus, and a click on one coming back to the page.
import { execFile, spawn, type ChildProcess } from "node:child_process";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { appMounted, Driver, hostBinary, inPage, makeHome, startDisplay, waitFor, type Session } from "./harness";

const TEST_TIMEOUT = 120_000;

// The desktop's notification service, as far as GIO uses it: every call is written to the log as one JSON line.
// Its own extra method Invoke(id, action) makes it report that the user chose that action of a notification.
const RECORDER = String.raw`
import json, sys
from gi.repository import Gio, GLib

XML = """<node>
 <interface name="org.freedesktop.Notifications">
  <method name="Notify"><arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
   <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
   <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/></method>
  <method name="CloseNotification"><arg type="u" direction="in"/></method>
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  <method name="GetServerInformation"><arg type="s" direction="out"/><arg type="s" direction="out"/>
   <arg type="s" direction="out"/><arg type="s" direction="out"/></method>
  <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
 </interface>
 <interface name="test.NotificationRecorder">
  <method name="Invoke"><arg type="u" direction="in"/><arg type="s" direction="in"/></method>
 </interface>
</node>"""
PATH = "/org/freedesktop/Notifications"
log = open(sys.argv[1], "a")
last = [0]

def record(entry):
    log.write(json.dumps(entry) + "\n")
    log.flush()

def on_call(conn, sender, path, iface, method, params, invocation):
    args = params.unpack()
    if method == "Notify":
        app, replaces, icon, summary, body, actions, hints, timeout = args
        if replaces == 0:
            last[0] += 1
        nid = replaces or last[0]
        record({"call": "Notify", "id": nid, "summary": summary, "body": body, "actions": list(actions)})
        invocation.return_value(GLib.Variant("(u)", (nid,)))
    elif method == "CloseNotification":
        record({"call": "CloseNotification", "id": args[0]})
        conn.emit_signal(None, PATH, "org.freedesktop.Notifications", "NotificationClosed", GLib.Variant("(uu)", (args[0], 3)))
        invocation.return_value(None)
    elif method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["actions", "body"],)))
    elif method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("recorder", "test", "1", "1.2")))
    elif method == "Invoke":
        conn.emit_signal(None, PATH, "org.freedesktop.Notifications", "ActionInvoked", GLib.Variant("(us)", args))
        invocation.return_value(None)

def on_bus(conn, name):
    for iface in Gio.DBusNodeInfo.new_for_xml(XML).interfaces:
        conn.register_object(PATH, iface, on_call, None, None)

Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.Notifications", Gio.BusNameOwnerFlags.NONE,
                 on_bus, lambda conn, name: record({"call": "ready"}), lambda conn, name: sys.exit(1))
GLib.MainLoop().run()
`;

type Recorded = { call: string; id?: number; summary?: string; body?: string; actions?: string[] };

let display: Awaited<ReturnType<typeof startDisplay>>;
let home: ReturnType<typeof makeHome>;
let driver: Driver;
let session: Session;
let recorder: ChildProcess | undefined;
let recorderLog: string;

const recorded = (): Recorded[] =>
  existsSync(recorderLog)
    ? readFileSync(recorderLog, "utf8").split("\n").filter(Boolean).map((line) => JSON.parse(line) as Recorded)
    : [];

type Answer = { value?: unknown; error?: string; kind?: string };
const call = (command: string, args: object = {}) =>
  inPage<unknown>(session, `return await host.invoke(args[0], args[1]);`, command, args) as Promise<Answer>;

beforeAll(async () => {
  if (!existsSync(hostBinary())) throw new Error(`no desktop host at ${hostBinary()}: build it first, or set BUILD_DIR`);
  display = await startDisplay();
  home = makeHome();
  driver = await Driver.start(display.display, home.env);
  recorderLog = join(home.root, "notifications.jsonl");
  const script = join(home.root, "notification-recorder.py");
  writeFileSync(script, RECORDER);
  // Debian's own interpreter, where the python3-gi package puts its modules.
  const child = spawn("/usr/bin/python3", [script, recorderLog], { env: driver.env, stdio: ["ignore", "ignore", "inherit"] });
  recorder = child;
  await waitFor("the notification service on the bus", () => {
    if (child.exitCode !== null) throw new Error(`the notification recorder exited (${child.exitCode})`);
    return recorded().some((r) => r.call === "ready") || undefined;
  });
  session = await driver.newSession();
  await appMounted(session);
  await session.timeouts(30_000);
}, 90_000);

afterAll(async () => {
  await session?.close();
  recorder?.kill();
  await driver?.stop();
  await display?.stop();
  await home?.remove();
});

describe("desktop notifications", () => {
  test("a notification shown from the page reaches the desktop, and its click reaches the page", { timeout: TEST_TIMEOUT }, async () => {
    await inPage(
      session,
      `window.notificationClicks = [];
       await host.invoke("event.listen", { event: "notification:clicked", handler: host.register((e) => window.notificationClicks.push(e.payload)) });`,
    );
    expect(await call("notification.show", { id: "reminder-1", title: "Call the bank", body: "Today at 9:00\nBring the forms", taskId: "task-42" })).toEqual({ value: null });
    const shown = await waitFor("the notification to be received", () => recorded().find((r) => r.call === "Notify"));
    expect(shown).toMatchObject({ summary: "Call the bank", body: "Today at 9:00\nBring the forms" });
    expect(shown.actions).toContain("default");

    // The user clicks the notification: the service reports its default action.
    await promisify(execFile)(
      "gdbus",
      ["call", "--session", "--dest", "org.freedesktop.Notifications", "--object-path", "/org/freedesktop/Notifications",
       "--method", "test.NotificationRecorder.Invoke", String(shown.id), "default"],
      { env: driver.env },
    );
    await waitFor("the click to reach the page", async () =>
      (await session.execute<unknown[]>("return window.notificationClicks")).length > 0 || undefined,
    );
    expect(await session.execute("return window.notificationClicks")).toEqual([{ id: "reminder-1", taskId: "task-42" }]);
  });

  test("a notification is withdrawn, and bad arguments never reach the desktop", { timeout: TEST_TIMEOUT }, async () => {
    expect(await call("notification.show", { id: "reminder-2", title: "Water the plants", body: "" })).toEqual({ value: null });
    const shown = await waitFor("the second notification", () => recorded().find((r) => r.call === "Notify" && r.summary === "Water the plants"));
    expect(await call("notification.withdraw", { id: "reminder-2" })).toEqual({ value: null });
    await waitFor("the notification to be closed", () => recorded().find((r) => r.call === "CloseNotification" && r.id === shown.id));

    const before = recorded().length;
    expect(await call("notification.show", { id: "bad id", title: "x", body: "" })).toMatchObject({ kind: "invalid" });
    expect(await call("notification.show", { id: "a", title: "line\nbreak", body: "" })).toMatchObject({ kind: "invalid" });
    expect(await call("notification.show", { id: "a", title: "x".repeat(1000), body: "" })).toMatchObject({ kind: "invalid" });
    expect(recorded().length).toBe(before);
  });

  test("without a notification service on the bus the page is told the operation is not available", { timeout: TEST_TIMEOUT }, async () => {
    recorder?.kill();
    const serviceGone = async () => {
      const { stdout } = await promisify(execFile)(
        "gdbus",
        ["call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
         "--method", "org.freedesktop.DBus.NameHasOwner", "org.freedesktop.Notifications"],
        { env: driver.env },
      );
      return stdout.includes("false") || undefined;
    };
    await waitFor("the notification service to leave the bus", serviceGone);
    expect(await call("notification.show", { id: "reminder-3", title: "x", body: "" })).toMatchObject({
      kind: "unsupported",
      error: expect.stringContaining("notification.show"),
    });
  });
});
