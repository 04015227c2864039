import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { HostGlobal } from "./bridge";

type Module = typeof import("./notification");

/** A stand-in for the injected global that keeps the registered callbacks, so the test can send host events. */
function installHost(answer: (command: string, args: Record<string, unknown>) => unknown = () => null) {
  const callbacks = new Map<number, (payload: unknown) => void>();
  let next = 1;
  const host = {
    invoke: vi.fn(async (command: string, args: Record<string, unknown> = {}) => answer(command, args)),
    register: vi.fn((fn: (payload: unknown) => void) => {
      callbacks.set(next, fn);
      return next++;
    }),
    unregister: vi.fn((id: number) => void callbacks.delete(id)),
    deliver: (id: number, payload: unknown) => callbacks.get(id)?.(payload),
  } satisfies HostGlobal;
  window.__ORBELA_HOST__ = host;
  const click = (id: string, taskId: string | null = null) => {
    for (const fn of callbacks.values()) fn({ event: "notification:clicked", id: 1, payload: { id, taskId } });
  };
  return { host, click };
}

let notification: Module;
beforeEach(async () => {
  vi.resetModules();
  notification = await import("./notification");
});
afterEach(() => {
  delete window.__ORBELA_HOST__;
});

describe("desktop notifications", () => {
  it("shows through the host and calls each notification's handler once, for its own click", async () => {
    const { host, click } = installHost();
    const first = vi.fn();
    const second = vi.fn();
    await notification.showDesktopNotification({ id: "r1", title: "Call", body: "Now", taskId: "t1" }, first);
    await notification.showDesktopNotification({ id: "r2", title: "Write", body: "" }, second);

    expect(host.invoke.mock.calls).toEqual([
      ["event.listen", { event: "notification:clicked", handler: 1 }],
      ["notification.show", { id: "r1", title: "Call", body: "Now", taskId: "t1" }],
      ["notification.show", { id: "r2", title: "Write", body: "" }],
    ]);
    click("r1", "t1");
    click("r1", "t1");
    click("other");
    expect(first.mock.calls).toEqual([[{ id: "r1", taskId: "t1" }]]);
    expect(second).not.toHaveBeenCalled();
  });

  it("drops the handler of a notification that was refused or withdrawn", async () => {
    const { host, click } = installHost((command, args) => {
      if (command === "notification.show" && args.id === "bad") {
        throw Object.assign(new Error('"id" must be 1 to 64 letters'), { kind: "invalid" });
      }
      return null;
    });
    const refused = vi.fn();
    const withdrawn = vi.fn();
    await expect(notification.showDesktopNotification({ id: "bad", title: "x", body: "" }, refused)).rejects.toMatchObject({
      name: "HostError",
      kind: "invalid",
    });
    await notification.desktopNotifier.show({ id: "r3", title: "x", body: "" }, withdrawn);
    await notification.desktopNotifier.withdraw("r3");
    expect(host.invoke).toHaveBeenLastCalledWith("notification.withdraw", { id: "r3" });
    click("bad");
    click("r3");
    expect(refused).not.toHaveBeenCalled();
    expect(withdrawn).not.toHaveBeenCalled();
  });

  it("rejects as unavailable outside the desktop host, and listens again once the host is there", async () => {
    await expect(notification.showDesktopNotification({ id: "a", title: "x", body: "" }, () => {})).rejects.toMatchObject({
      kind: "unavailable",
    });
    const { click } = installHost();
    const onClick = vi.fn();
    await notification.showDesktopNotification({ id: "a", title: "x", body: "" }, onClick);
    click("a");
    expect(onClick).toHaveBeenCalledTimes(1);
  });
});
