import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { registerServiceWorker } from "./register-service-worker";
import { page } from "./update-prompt-support";

// ---- Fakes: the browser's service-worker container and the registration library ------------------------------

class FakeWorkbox extends EventTarget {
  static last: FakeWorkbox | undefined;
  constructor(
    readonly url: string,
    readonly options: unknown,
  ) {
    super();
    FakeWorkbox.last = this;
  }
  register = vi.fn(async () => ({ scope: "/" }) as ServiceWorkerRegistration);
  messageSkipWaiting = vi.fn();
  emit(type: string, props: Record<string, unknown> = {}) {
    this.dispatchEvent(Object.assign(new Event(type), props));
  }
}
vi.mock("workbox-window", () => ({ Workbox: FakeWorkbox }));

let container = Object.assign(new EventTarget(), { controller: null as object | null });
function takeControl(worker: object) {
  container.controller = worker;
  container.dispatchEvent(new Event("controllerchange"));
}

beforeEach(() => {
  FakeWorkbox.last = undefined;
  container = Object.assign(new EventTarget(), { controller: null as object | null });
  Object.defineProperty(navigator, "serviceWorker", { value: container, configurable: true });
});

afterEach(() => {
  Reflect.deleteProperty(navigator, "serviceWorker");
});

async function registered(options: Parameters<typeof registerServiceWorker>[0] = {}) {
  const apply = registerServiceWorker(options);
  await vi.waitFor(() => expect(FakeWorkbox.last?.register).toHaveBeenCalled());
  return { apply, workbox: FakeWorkbox.last! };
}

describe("service-worker registration", () => {
  it.each([
    { page: "a page that installed the first worker", controlledAtLoad: false },
    { page: "a page a worker controlled when it loaded", controlledAtLoad: true },
  ])("in $page, a new worker taking control after the offer reloads it", async ({ controlledAtLoad }) => {
    const reload = vi.spyOn(page, "reload").mockImplementation(() => {});
    const first = { name: "first" };
    if (controlledAtLoad) container.controller = first;
    const onNeedRefresh = vi.fn();
    const { workbox } = await registered({ onNeedRefresh });
    expect(workbox.url).toBe("/sw.js");
    expect(workbox.options).toEqual({ scope: "/", type: "classic" });

    // The first worker claims the page that installed it: nothing to reload.
    if (!controlledAtLoad) takeControl(first);
    expect(reload).not.toHaveBeenCalled();

    workbox.emit("waiting", { isExternal: !controlledAtLoad });
    expect(onNeedRefresh).toHaveBeenCalledTimes(1);
    takeControl({ name: "next" });
    expect(reload).toHaveBeenCalledTimes(1);
  });

  it("reports the first install as ready offline, and the apply function tells the waiting worker to take over", async () => {
    const onOfflineReady = vi.fn();
    const onNeedRefresh = vi.fn();
    const onRegisteredSW = vi.fn();
    const { apply, workbox } = await registered({ onOfflineReady, onNeedRefresh, onRegisteredSW });
    await vi.waitFor(() => expect(onRegisteredSW).toHaveBeenCalledWith("/sw.js", { scope: "/" }));
    expect(workbox.register).toHaveBeenCalledWith({ immediate: false });

    workbox.emit("installed", { isUpdate: false });
    expect(onOfflineReady).toHaveBeenCalledTimes(1);
    expect(onNeedRefresh).not.toHaveBeenCalled();

    await apply(true);
    expect(workbox.messageSkipWaiting).toHaveBeenCalledTimes(1);
  });
});
