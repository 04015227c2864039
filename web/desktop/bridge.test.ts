import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Channel, HostError, closeResource, emit, invoke, listen, type HostGlobal } from "./bridge";
import { getCurrent, onOpenUrl } from "./deep-link";

/** A stand-in for the injected global: answers from a table and keeps the registered callbacks. */
function installHost(answer: (command: string, args: Record<string, unknown>) => unknown) {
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
  return { host, callbacks };
}

function refusal(message: string) {
  return Object.assign(new Error(message), { kind: "refused" });
}

beforeEach(() => {
  delete window.__ORBELA_HOST__;
});
afterEach(() => {
  delete window.__ORBELA_HOST__;
});

describe("invoke", () => {
  it("passes the arguments and resolves with the host's value", async () => {
    const { host } = installHost((command, args) => ({ command, args }));
    await expect(invoke("opener.openUrl", { url: "https://example.org" })).resolves.toEqual({
      command: "opener.openUrl",
      args: { url: "https://example.org" },
    });
    expect(host.invoke).toHaveBeenCalledTimes(1);
  });

  it("turns the host's refusals into HostErrors with their kind", async () => {
    installHost(() => {
      throw refusal('operation "process.exit" is not allowed');
    });
    const error = await invoke("process.exit").catch((e: unknown) => e);
    expect(error).toBeInstanceOf(HostError);
    expect(error).toMatchObject({ kind: "refused", message: 'operation "process.exit" is not allowed' });
  });

  it.each([
    ["a plain error", new Error("socket closed"), "failed", "socket closed"],
    ["an unknown kind", Object.assign(new Error("odd"), { kind: "weird" }), "failed", "odd"],
    ["a bare string", "gone", "failed", "gone"],
  ])("reports %s as a failure", async (_, thrown, kind, message) => {
    installHost(() => {
      throw thrown;
    });
    await expect(invoke("app.getName")).rejects.toMatchObject({ name: "HostError", kind, message });
  });

  it("rejects as unavailable outside the desktop host", async () => {
    await expect(invoke("app.getName")).rejects.toMatchObject({ kind: "unavailable" });
    await expect(listen("e", () => {})).rejects.toMatchObject({ kind: "unavailable" });
    expect(() => new Channel(() => {})).toThrow(HostError);
  });
});

describe("events", () => {
  it("delivers the host's events until the listener is removed", async () => {
    const { host, callbacks } = installHost(() => null);
    const seen: unknown[] = [];
    const unlisten = await listen<string>("deep-link:new-url", (e) => seen.push(e.payload));
    const [id] = [...callbacks.keys()];
    expect(host.invoke).toHaveBeenLastCalledWith("event.listen", { event: "deep-link:new-url", handler: id });

    host.deliver(id, { event: "deep-link:new-url", id, payload: "first" });
    await unlisten();
    await unlisten();
    host.deliver(id, { event: "deep-link:new-url", id, payload: "second" });

    expect(seen).toEqual(["first"]);
    expect(host.invoke).toHaveBeenCalledWith("event.unlisten", { event: "deep-link:new-url", handler: id });
    expect(host.invoke.mock.calls.filter(([c]) => c === "event.unlisten")).toHaveLength(1);
  });

  it("registers nothing when the host refuses to listen", async () => {
    const { callbacks } = installHost(() => {
      throw Object.assign(new Error('invalid event name "a b"'), { kind: "invalid" });
    });
    await expect(listen("a b", () => {})).rejects.toMatchObject({ kind: "invalid" });
    expect(callbacks.size).toBe(0);
  });

  it("emits with a null payload when none is given", async () => {
    const { host } = installHost(() => null);
    await emit("ping");
    expect(host.invoke).toHaveBeenCalledWith("event.emit", { event: "ping", payload: null });
  });

  it("hands deep links to their handler and reads the current ones", async () => {
    const { host, callbacks } = installHost((command) => (command === "deepLink.getCurrent" ? ["orbela://signed-in"] : null));
    const received: string[][] = [];
    await onOpenUrl((urls) => received.push(urls));
    const [id] = [...callbacks.keys()];
    host.deliver(id, { event: "deep-link:new-url", id, payload: ["orbela://signed-in"] });
    expect(received).toEqual([["orbela://signed-in"]]);
    await expect(getCurrent()).resolves.toEqual(["orbela://signed-in"]);
  });
});

describe("channels", () => {
  it("hands messages on in the host's order, whatever order they arrive in", () => {
    const { host } = installHost(() => null);
    const seen: string[] = [];
    const channel = new Channel<string>((m) => seen.push(m));
    for (const index of [2, 0, 3, 1]) host.deliver(channel.id, { index, message: `m${index}` });
    host.deliver(channel.id, { index: 1, message: "duplicate" });
    expect(seen).toEqual(["m0", "m1", "m2", "m3"]);
  });

  it("travels as its callback id and stops receiving when closed", () => {
    const { host } = installHost(() => null);
    const seen: number[] = [];
    const channel = new Channel<number>((m) => seen.push(m));
    expect(JSON.parse(JSON.stringify({ onEvent: channel }))).toEqual({ onEvent: { $channel: channel.id } });
    channel.close();
    host.deliver(channel.id, { index: 0, message: 1 });
    expect(seen).toEqual([]);
  });
});

it("closes resources by id", async () => {
  const { host } = installHost(() => null);
  await closeResource(7);
  expect(host.invoke).toHaveBeenCalledWith("resources.close", { rid: 7 });
});
