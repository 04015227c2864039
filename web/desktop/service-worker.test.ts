import { afterEach, describe, expect, it, vi } from "vitest";

const applyUpdate = vi.fn(async () => undefined);
const registerSW = vi.fn(() => applyUpdate);
vi.mock("virtual:pwa-register", () => ({ registerSW }));

const { registerServiceWorker } = await import("./service-worker");

function serviceWorkerSupport(present: boolean) {
  if (present) Object.defineProperty(navigator, "serviceWorker", { value: {}, configurable: true });
  else delete (navigator as { serviceWorker?: unknown }).serviceWorker;
}

afterEach(() => {
  serviceWorkerSupport(false);
  delete window.__ORBELA_HOST__;
  registerSW.mockClear();
  applyUpdate.mockClear();
});

describe("registerServiceWorker", () => {
  it("registers in a browser with service workers, and its apply function switches to the waiting worker", async () => {
    serviceWorkerSupport(true);
    const onNeedRefresh = vi.fn();
    const apply = registerServiceWorker({ onNeedRefresh });
    await apply();
    expect(registerSW).toHaveBeenCalledWith({ onNeedRefresh });
    expect(applyUpdate).toHaveBeenCalledWith(true);
  });

  it.each([
    ["in the desktop host", true, true],
    ["in a browser without service workers", false, false],
  ])("registers nothing %s, and its apply function does nothing", async (_, support, desktop) => {
    serviceWorkerSupport(support);
    if (desktop) window.__ORBELA_HOST__ = {};
    await registerServiceWorker({ immediate: true })();
    expect(registerSW).not.toHaveBeenCalled();
    expect(applyUpdate).not.toHaveBeenCalled();
  });
});
