import { afterEach, describe, expect, it, vi } from "vitest";
import { markFirstScreenShown, resetFirstScreen } from "@/core/first-screen";
import { loadRichEditor, preloadRichEditor } from "./rich-editor-loader";

type IdleWindow = { requestIdleCallback?: unknown; cancelIdleCallback?: unknown };
const idleWindow = window as unknown as IdleWindow;
const original = { request: idleWindow.requestIdleCallback, cancel: idleWindow.cancelIdleCallback };

afterEach(() => {
  idleWindow.requestIdleCallback = original.request;
  idleWindow.cancelIdleCallback = original.cancel;
  vi.useRealTimers();
});

describe("preloadRichEditor", () => {
  it("fetches once the first screen is shown and the browser is idle, never before", () => {
    resetFirstScreen();
    const request = vi.fn((_callback: IdleRequestCallback, _options?: IdleRequestOptions) => 7);
    idleWindow.requestIdleCallback = request;
    const load = vi.fn(() => Promise.resolve());
    preloadRichEditor(load);
    expect(request).not.toHaveBeenCalled();
    markFirstScreenShown();
    expect(request).toHaveBeenCalledTimes(1);
    expect(load).not.toHaveBeenCalled();
    request.mock.calls[0][0]({ didTimeout: false, timeRemaining: () => 50 });
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("can be called off before it runs", () => {
    resetFirstScreen();
    idleWindow.requestIdleCallback = undefined;
    vi.useFakeTimers();
    const load = vi.fn(() => Promise.resolve());
    preloadRichEditor(load)();
    markFirstScreenShown();
    vi.advanceTimersByTime(10_000);
    expect(load).not.toHaveBeenCalled();
  });
});

describe("loadRichEditor", () => {
  it("fetches the editor module once", { timeout: 30_000 }, async () => {
    const first = loadRichEditor();
    expect(loadRichEditor()).toBe(first);
    expect(typeof (await first).RichEditArea).toBe("function");
  });
});
