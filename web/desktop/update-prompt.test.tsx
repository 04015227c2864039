import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { I18nProvider } from "@/core/i18n";
import type { ServiceWorkerOptions } from "./register-service-worker";
import { UpdatePrompt } from "./update-prompt";
import { downloadProgress, page } from "./update-prompt-support";
import type { DownloadEvent, Update } from "./updater";

// ---- Fakes: the host's updater client, process control and the service-worker registration ---------------------

const host = vi.hoisted(() => ({
  check: vi.fn<() => Promise<unknown>>(),
  restart: vi.fn<() => Promise<void>>(),
}));
vi.mock("./updater", () => ({ check: host.check }));
vi.mock("./process", () => ({ restart: host.restart }));

const sw = vi.hoisted(() => ({
  options: undefined as ServiceWorkerOptions | undefined,
  updateServiceWorker: vi.fn<(reload?: boolean) => Promise<void>>(),
}));
vi.mock("./register-service-worker", () => ({
  useServiceWorker(options: ServiceWorkerOptions) {
    sw.options ??= options;
    return { updateServiceWorker: sw.updateServiceWorker };
  },
}));

const HOUR = 3_600_000;

/** An update whose download the test drives: `emit` sends events, `finish` / `fail` end it. */
function fakeUpdate(version = "0.1.9") {
  let onEvent: (event: DownloadEvent) => void = () => {};
  let settle: { resolve: () => void; reject: (e: unknown) => void } | undefined;
  const update = {
    version,
    downloadAndInstall: vi.fn((handler: (event: DownloadEvent) => void) => {
      onEvent = handler;
      return new Promise<void>((resolve, reject) => (settle = { resolve, reject }));
    }),
    close: vi.fn(async () => {}),
  };
  return {
    update: update as unknown as Update & typeof update,
    emit: (event: DownloadEvent) => act(() => onEvent(event)),
    finish: () => act(async () => settle?.resolve()),
    fail: (error: unknown) => act(async () => settle?.reject(error)),
  };
}

const flush = () => act(async () => {});
const prompt = () => screen.queryByRole("status");
const press = () => act(async () => screen.getByRole("button", { name: "Reload" }).click());

function mount() {
  return render(
    <I18nProvider initialLocale="en">
      <UpdatePrompt />
    </I18nProvider>,
  );
}

let warn: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval"] });
  warn = vi.spyOn(console, "warn").mockImplementation(() => {});
  host.check.mockReset();
  host.restart.mockReset().mockResolvedValue(undefined);
  sw.options = undefined;
  sw.updateServiceWorker.mockReset();
});

afterEach(() => {
  vi.useRealTimers();
  delete window.__ORBELA_HOST__;
});

describe("in the desktop host", () => {
  beforeEach(() => {
    window.__ORBELA_HOST__ = {};
  });

  it("offers a found update, installs it with progress and restarts", async () => {
    const download = fakeUpdate();
    host.check.mockResolvedValue(download.update);
    mount();
    await flush();
    expect(prompt()).toHaveTextContent("A new version is available.");
    expect(prompt()).toHaveAttribute("aria-live", "polite");

    await press();
    expect(prompt()).toHaveTextContent("Updating…");
    expect(prompt()).toHaveAttribute("aria-busy", "true");
    expect(screen.queryByRole("button")).toBeNull();

    // A server that announces no length: 0 % while the chunks come, 100 % at the end.
    download.emit({ event: "Started", data: { contentLength: null } });
    expect(prompt()).toHaveTextContent("0%");
    download.emit({ event: "Progress", data: { chunkLength: 4096 } });
    expect(prompt()).toHaveTextContent("0%");
    download.emit({ event: "Finished" });
    expect(prompt()).toHaveTextContent("100%");
    expect(host.restart).not.toHaveBeenCalled();

    await download.finish();
    expect(host.restart).toHaveBeenCalledTimes(1);
    expect(warn).not.toHaveBeenCalled();
  });

  it("reports a failed install and retries the same update on the next press", async () => {
    const download = fakeUpdate();
    host.check.mockResolvedValue(download.update);
    mount();
    await flush();
    await press();
    const error = new Error("the archive was signed with another key");
    await download.fail(error);
    expect(warn).toHaveBeenCalledWith("Update failed", error);
    expect(prompt()).toHaveTextContent("The update did not go through.");
    expect(prompt()).toHaveAttribute("aria-busy", "false");
    expect(host.restart).not.toHaveBeenCalled();

    await press();
    expect(download.update.downloadAndInstall).toHaveBeenCalledTimes(2);
    expect(prompt()).toHaveTextContent("Updating…");
  });

  it("checks at once and then every hour; a failed check only warns", async () => {
    const error = new Error("Could not fetch a valid release JSON from the remote");
    host.check.mockRejectedValueOnce(error).mockResolvedValueOnce(null).mockResolvedValue(fakeUpdate().update);
    const view = mount();
    await flush();
    expect(warn).toHaveBeenCalledWith("Native update check failed", error);
    expect(prompt()).toBeNull();

    await act(async () => vi.advanceTimersByTime(HOUR - 1));
    expect(host.check).toHaveBeenCalledTimes(1);
    await act(async () => vi.advanceTimersByTime(1));
    expect(host.check).toHaveBeenCalledTimes(2);
    expect(prompt()).toBeNull();

    await act(async () => vi.advanceTimersByTime(HOUR));
    expect(prompt()).toHaveTextContent("A new version is available.");
    // Removed: no more checks.
    view.unmount();
    await act(async () => vi.advanceTimersByTime(3 * HOUR));
    expect(host.check).toHaveBeenCalledTimes(3);
  });

  it("keeps an offered update when a later check finds nothing, and a later find replaces what a press applies", async () => {
    const first = fakeUpdate("0.1.9");
    const second = fakeUpdate("0.1.10");
    host.check.mockResolvedValueOnce(first.update).mockResolvedValueOnce(null).mockResolvedValueOnce(second.update);
    mount();
    await flush();
    await act(async () => vi.advanceTimersByTime(HOUR));
    expect(prompt()).toHaveTextContent("A new version is available.");

    await act(async () => vi.advanceTimersByTime(HOUR));
    await press();
    expect(first.update.downloadAndInstall).not.toHaveBeenCalled();
    expect(second.update.downloadAndInstall).toHaveBeenCalledTimes(1);
    // The replaced offer's handle is let go; the one being installed is kept.
    expect(first.update.close).toHaveBeenCalledTimes(1);
    expect(second.update.close).not.toHaveBeenCalled();
  });

  it("makes no check on Android", async () => {
    vi.spyOn(navigator, "userAgent", "get").mockReturnValue("Mozilla/5.0 (Linux; ANDROID 14) AppleWebKit/537.36");
    mount();
    await act(async () => vi.advanceTimersByTime(2 * HOUR));
    expect(host.check).not.toHaveBeenCalled();
    expect(prompt()).toBeNull();
  });
});

describe("in a browser", () => {
  it("offers a waiting service worker; its button hands over, with a reload after 10 s in any case", async () => {
    const reload = vi.spyOn(page, "reload").mockImplementation(() => {});
    sw.updateServiceWorker.mockReturnValue(new Promise(() => {})); // the new worker never takes control
    mount();
    expect(prompt()).toBeNull();
    expect(host.check).not.toHaveBeenCalled();

    act(() => sw.options!.onNeedRefresh!());
    expect(prompt()).toHaveTextContent("A new version is available.");
    await press();
    expect(sw.updateServiceWorker).toHaveBeenCalledWith(true);
    expect(prompt()).toHaveTextContent("Updating…");
    expect(prompt()).not.toHaveTextContent("%");

    await act(async () => vi.advanceTimersByTime(9_999));
    expect(reload).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTime(1));
    expect(reload).toHaveBeenCalledTimes(1);
  });

  it("fails, without the reload, when the hand-over fails", async () => {
    const reload = vi.spyOn(page, "reload").mockImplementation(() => {});
    const error = new Error("no waiting worker");
    sw.updateServiceWorker.mockRejectedValue(error);
    mount();
    act(() => sw.options!.onNeedRefresh!());
    await press();
    expect(prompt()).toHaveTextContent("The update did not go through.");
    expect(warn).toHaveBeenCalledWith("Update failed", error);
    await act(async () => vi.advanceTimersByTime(20_000));
    expect(reload).not.toHaveBeenCalled();
  });

  it("asks the registration for a new worker every hour until removed", async () => {
    const registration = { update: vi.fn(async () => {}) } as unknown as ServiceWorkerRegistration;
    const view = mount();
    act(() => sw.options!.onRegisteredSW!("/sw.js", registration));
    await act(async () => vi.advanceTimersByTime(2 * HOUR));
    expect(registration.update).toHaveBeenCalledTimes(2);
    view.unmount();
    await act(async () => vi.advanceTimersByTime(2 * HOUR));
    expect(registration.update).toHaveBeenCalledTimes(2);
  });
});

describe("download progress", () => {
  it.each<[string, DownloadEvent[], number[]]>([
    ["a known length", [{ event: "Started", data: { contentLength: 200 } }, { event: "Progress", data: { chunkLength: 50 } }, { event: "Progress", data: { chunkLength: 100 } }, { event: "Finished" }], [0, 0.25, 0.75, 1]],
    ["more than announced", [{ event: "Started", data: { contentLength: 100 } }, { event: "Progress", data: { chunkLength: 150 } }], [0, 1]],
    ["no length", [{ event: "Started", data: { contentLength: null } }, { event: "Progress", data: { chunkLength: 99 } }, { event: "Finished" }], [0, 1]],
    ["a length of 0", [{ event: "Started", data: { contentLength: 0 } }, { event: "Progress", data: { chunkLength: 1 } }, { event: "Finished" }], [0, 1]],
  ])("with %s", (_, events, fractions) => {
    const seen: number[] = [];
    const track = downloadProgress((f) => seen.push(f));
    events.forEach(track);
    expect(seen).toEqual(fractions);
  });
});
