import { afterEach, describe, expect, it, vi } from "vitest";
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
  it("fetches at the next idle moment, at most 5 s later", () => {
    const request = vi.fn((_callback: () => void, _options?: { timeout: number }) => 7);
    idleWindow.requestIdleCallback = request;
    const load = vi.fn(() => Promise.resolve());
    preloadRichEditor(load);
    expect(request).toHaveBeenCalledWith(expect.any(Function), { timeout: 5000 });
    expect(load).not.toHaveBeenCalled();
    request.mock.calls[0][0]();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("fetches after 2 s where idle callbacks are missing", () => {
    idleWindow.requestIdleCallback = undefined;
    vi.useFakeTimers();
    const load = vi.fn(() => Promise.resolve());
    preloadRichEditor(load);
    vi.advanceTimersByTime(1999);
    expect(load).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("can be called off before it runs", () => {
    idleWindow.requestIdleCallback = undefined;
    vi.useFakeTimers();
    const load = vi.fn(() => Promise.resolve());
    preloadRichEditor(load)();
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
