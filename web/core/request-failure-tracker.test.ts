import { QueryObserver, type QueryClient } from "@tanstack/react-query";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ServerUnreachableError, SessionExpiredError } from "./errors";
import { setOnline } from "./online";
import { createQueryClient, getFailureTracker } from "./query-client";

let client: QueryClient;
const unsubscribers: (() => void)[] = [];

beforeEach(() => {
  client = createQueryClient();
  client.mount();
});

afterEach(() => {
  unsubscribers.splice(0).forEach((stop) => stop());
  client.unmount();
  client.clear();
  setOnline(true);
  vi.useRealTimers();
});

/** A query as a screen would hold it: observed, so it counts as on screen. */
function watch(key: string, queryFn: () => Promise<unknown>, retry: boolean | number = false) {
  const observer = new QueryObserver(client, { queryKey: [key], queryFn, retry });
  unsubscribers.push(observer.subscribe(() => undefined));
  return observer;
}

async function settled(observer: { getCurrentResult(): { fetchStatus: string } }) {
  await vi.waitFor(() => expect(observer.getCurrentResult().fetchStatus).toBe("idle"));
}

function write(mutationFn: (input: string) => Promise<unknown>, input: string) {
  const mutation = client.getMutationCache().build(client, { mutationFn });
  return mutation.execute(input).catch(() => undefined);
}

describe("failure tracking", () => {
  it("a save failure hides a load failure, which shows again once the save is retried successfully", async () => {
    const tracker = getFailureTracker(client);
    const load = watch("roles", () => Promise.reject(new Error("Failed to load roles")));
    await settled(load);
    expect(tracker.current()).toEqual({ kind: "load", detail: "Failed to load roles" });

    let saveWorks = false;
    const saveFn = vi.fn(async (input: string) => {
      if (!saveWorks) throw new Error("Failed to save role");
      return input;
    });
    await write(saveFn, "role-1");
    expect(tracker.current()).toEqual({ kind: "save", detail: "Failed to save role" });

    saveWorks = true;
    tracker.retry(client);
    await vi.waitFor(() => expect(saveFn).toHaveBeenLastCalledWith("role-1", expect.anything()));
    await settled(load);
    expect(tracker.current()).toEqual({ kind: "load", detail: "Failed to load roles" });
  });

  it("clears the load failure once no query on screen is in error", async () => {
    const tracker = getFailureTracker(client);
    let works = false;
    const load = watch("tags", async () => {
      if (!works) throw new Error("Failed to load tags");
      return [];
    });
    await settled(load);
    expect(tracker.current()?.kind).toBe("load");
    works = true;
    await load.refetch();
    expect(tracker.current()).toBeNull();
  });

  it("dismissing forgets the failed writes, so a later retry runs nothing for them", async () => {
    const tracker = getFailureTracker(client);
    const saveFn = vi.fn(() => Promise.reject(new Error("Failed to save")));
    await write(saveFn, "x");
    tracker.dismiss();
    expect(tracker.current()).toBeNull();
    tracker.retry(client);
    await Promise.resolve();
    expect(saveFn).toHaveBeenCalledTimes(1);
  });

  it("never tracks an ended session", async () => {
    const tracker = getFailureTracker(client);
    const load = watch("week", () => Promise.reject(new SessionExpiredError()));
    await settled(load);
    await write(() => Promise.reject(new SessionExpiredError()), "x");
    expect(tracker.current()).toBeNull();
  });

  it("calls listeners only when what the toast shows changes", async () => {
    const tracker = getFailureTracker(client);
    const listener = vi.fn();
    unsubscribers.push(tracker.subscribe(listener));
    await write(() => Promise.reject(new Error("Failed A")), "1");
    await write(() => Promise.reject(new Error("Failed A")), "2");
    expect(listener).toHaveBeenCalledTimes(1);
    await write(() => Promise.reject(new Error("Failed B")), "3");
    expect(listener).toHaveBeenCalledTimes(2);
  });
});

describe("query cache defaults", () => {
  it("tries a failing query four times, and a query whose session ended only once", async () => {
    vi.useFakeTimers();
    const failing = vi.fn(() => Promise.reject(new Error("Failed to load")));
    const expiredFn = vi.fn(() => Promise.reject(new SessionExpiredError()));
    const a = new QueryObserver(client, { queryKey: ["a"], queryFn: failing });
    const b = new QueryObserver(client, { queryKey: ["b"], queryFn: expiredFn });
    unsubscribers.push(a.subscribe(() => undefined), b.subscribe(() => undefined));
    await vi.advanceTimersByTimeAsync(120_000);
    expect(failing).toHaveBeenCalledTimes(4);
    expect(expiredFn).toHaveBeenCalledTimes(1);
    expect(a.getCurrentResult().status).toBe("error");
  });

  it("a query that finds the service unreachable waits for the client to be online instead of failing", async () => {
    vi.useFakeTimers();
    let reachable = false;
    const queryFn = vi.fn(async () => {
      if (!reachable) {
        setOnline(false);
        throw new ServerUnreachableError(new TypeError("Failed to fetch"));
      }
      return ["data"];
    });
    const observer = new QueryObserver(client, { queryKey: ["notes"], queryFn });
    unsubscribers.push(observer.subscribe(() => undefined));
    await vi.advanceTimersByTimeAsync(120_000);
    expect(queryFn).toHaveBeenCalledTimes(1);
    expect(observer.getCurrentResult().fetchStatus).toBe("paused");
    expect(getFailureTracker(client).current()).toBeNull();

    reachable = true;
    setOnline(true);
    await vi.advanceTimersByTimeAsync(1000);
    expect(observer.getCurrentResult().data).toEqual(["data"]);
  });

  it("a write that finds the service unreachable fails at once and is reported as a save failure", async () => {
    const mutationFn = vi.fn(() => {
      setOnline(false);
      return Promise.reject(new ServerUnreachableError());
    });
    await write(mutationFn, "task");
    expect(mutationFn).toHaveBeenCalledTimes(1);
    expect(getFailureTracker(client).current()).toEqual({ kind: "save", detail: "Server unreachable" });
  });
});
