import { MutationObserver, QueryClient, type QueryKey } from "@tanstack/react-query";
import { http, HttpResponse } from "msw";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { server, setupMockServer } from "@/test/msw";
import { isPinging, resetConnectionStateForTests } from "./api";
import { collectionWrite, issueWrite, pendingWrites, requestJson, type WriteSpec } from "./collection";
import { API_BASE_URL } from "./config";
import { ServerUnreachableError } from "./errors";
import { isOnline, setOnline } from "./online";

setupMockServer();

const api = (path: string) => `${API_BASE_URL}${path}`;

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  resetConnectionStateForTests();
  setOnline(true);
});

describe("a collection's request", () => {
  /** A service that accepts the connection and never answers, until the request is aborted. */
  function silentService() {
    vi.stubGlobal(
      "fetch",
      vi.fn(
        (_input: RequestInfo | URL, init?: RequestInit) =>
          new Promise<Response>((_resolve, reject) => {
            const signal = init?.signal;
            signal?.addEventListener("abort", () => reject(signal.reason));
          }),
      ),
    );
  }

  it("keeps the 20-second limit when its caller brings a signal: no answer in time takes the client offline", async () => {
    vi.useFakeTimers();
    silentService();
    const caller = new AbortController();
    const outcome = requestJson("/things", "Failed to fetch things", { signal: caller.signal }).catch((error: unknown) => error);
    await vi.advanceTimersByTimeAsync(19_999);
    expect(isOnline()).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    expect(await outcome).toBeInstanceOf(ServerUnreachableError);
    expect(isOnline()).toBe(false);
    expect(isPinging()).toBe(true);
  });

  it("ends with the caller's cancellation, which is no sign of an unreachable service", async () => {
    silentService();
    const caller = new AbortController();
    const outcome = requestJson("/things", "Failed to fetch things", { signal: caller.signal }).catch((error: unknown) => error);
    caller.abort();
    expect(await outcome).toMatchObject({ name: "AbortError" });
    expect(isOnline()).toBe(true);
    expect(isPinging()).toBe(false);
  });

  it.each([
    ["a failure status", () => new HttpResponse(null, { status: 500 })],
    ["an answer that is not JSON", () => new HttpResponse("<html>", { status: 200 })],
  ])("%s rejects with the collection's own message", async (_what, answer) => {
    server.use(http.get(api("/things"), answer));
    await expect(requestJson("/things", "Failed to fetch things")).rejects.toEqual(new Error("Failed to fetch things"));
  });
});

describe("a collection's writes", () => {
  const LIST: QueryKey = ["roles"];
  const OTHER: QueryKey = ["role-goals", "all"];
  let client: QueryClient;

  beforeEach(() => {
    client = new QueryClient({ defaultOptions: { mutations: { retry: false } } });
    client.setQueryData(LIST, ["a", "b"]);
    client.setQueryData(OTHER, "other");
  });

  /** A write whose answer waits until `settle` is called with its outcome. */
  function heldWrite(spec: Partial<WriteSpec<string, string>> = {}) {
    let settle!: (ok: boolean) => void;
    const answered = new Promise<boolean>((resolve) => {
      settle = resolve;
    });
    const observer = new MutationObserver(
      client,
      collectionWrite<string, string>({
        collection: "roles",
        stale: "roleUpdate",
        run: async (input) => {
          if (!(await answered)) throw new Error("Failed to update role");
          return input;
        },
        ...spec,
      }),
    );
    const done = observer.mutate("c").catch(() => undefined);
    return { settle, done };
  }

  const stale = (key: QueryKey) => client.getQueryState(key)?.isInvalidated === true;
  const appendToList = {
    touches: [LIST],
    apply: (c: QueryClient, input: string) => c.setQueryData<string[]>(LIST, (list) => [...(list ?? []), input]),
  };

  it("an optimistic write shows at once and puts back what it touched when the service refuses", async () => {
    const write = heldWrite({ optimistic: appendToList });
    await vi.waitFor(() => expect(client.getQueryData(LIST)).toEqual(["a", "b", "c"]));
    write.settle(false);
    await write.done;
    expect(client.getQueryData(LIST)).toEqual(["a", "b"]);
    expect(client.getQueryData(OTHER)).toBe("other");
    expect(stale(LIST)).toBe(true);
  });

  it("refreshes only when the last write of its collection settles, with what every one of them made stale", async () => {
    const update = heldWrite({ optimistic: appendToList });
    const remove = heldWrite({ stale: "roleDelete" });
    const other = heldWrite({ collection: "notes", stale: "taskChange" });

    remove.settle(true);
    await remove.done;
    other.settle(true);
    await other.done;
    // The notes write is of another collection: it refreshes its own roots at once.
    expect(stale(OTHER)).toBe(true);
    client.setQueryData(OTHER, "refetched");
    expect(stale(LIST)).toBe(false);

    update.settle(true);
    await update.done;
    expect(stale(LIST)).toBe(true);
    expect(stale(OTHER)).toBe(true);
  });

  it("a plain write that fails makes nothing stale", async () => {
    const write = heldWrite({ stale: "roleDelete" });
    write.settle(false);
    await write.done;
    expect(stale(LIST)).toBe(false);
    expect(stale(OTHER)).toBe(false);
  });
});

describe("a collection's offline writes", () => {
  const LIST: QueryKey = ["roles"];
  let client: QueryClient;

  beforeEach(() => {
    client = new QueryClient();
    client.mount();
    client.setQueryData(LIST, ["a"]);
  });
  afterEach(() => client.unmount());

  const stale = () => client.getQueryState(LIST)?.isInvalidated === true;
  const idle = () => vi.waitFor(() => expect(client.isMutating()).toBe(0));

  /** Appends its input to the list when issued; the service's answer is the input in capitals. */
  function appendWrite(run: (name: string) => Promise<string>, answers: [string, unknown[]][] = []) {
    return collectionWrite<string, string>({
      collection: "roles",
      stale: "roleUpdate",
      run,
      offline: {
        action: "append",
        apply: (c, name) => c.setQueryData<string[]>(LIST, (list) => [...(list ?? []), name]),
        answered: (_c, answer, later) => answers.push([answer, later.map((write) => write.input)]),
      },
    });
  }

  it("show at once, wait while offline, then go out in issue order; each answer knows the writes still behind it", async () => {
    const sent: string[] = [];
    const answers: [string, unknown[]][] = [];
    const write = appendWrite(async (name) => {
      sent.push(name);
      return name.toUpperCase();
    }, answers);

    setOnline(false);
    issueWrite(client, write, "b");
    issueWrite(client, write, "c");
    expect(client.getQueryData(LIST)).toEqual(["a", "b", "c"]);
    expect(pendingWrites(client, "roles")).toEqual([
      { action: "append", input: "b" },
      { action: "append", input: "c" },
    ]);
    await new Promise((resolve) => setTimeout(resolve, 30));
    expect(sent).toEqual([]);

    setOnline(true);
    await idle();
    expect(sent).toEqual(["b", "c"]);
    expect(answers).toEqual([
      ["B", ["c"]],
      ["C", []],
    ]);
    expect(stale()).toBe(true);
  });

  it("a refused write marks its roots stale at once, while the writes behind it still wait", async () => {
    let release!: () => void;
    const held = new Promise<void>((resolve) => {
      release = resolve;
    });
    const write = appendWrite(async (name) => {
      if (name === "refused") throw new Error("Failed to update role");
      await held;
      return name;
    });
    issueWrite(client, write, "refused");
    issueWrite(client, write, "later");
    await vi.waitFor(() => expect(stale()).toBe(true));
    expect(pendingWrites(client, "roles")).toEqual([{ action: "append", input: "later" }]);
    release();
    await idle();
  });
});
