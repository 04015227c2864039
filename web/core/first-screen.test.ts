import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  IDLE_PATIENCE_MS,
  NO_IDLE_DELAY_MS,
  PAINT_WATCH_LIMIT_MS,
  afterFirstScreen,
  isFirstScreenShown,
  markFirstScreenOnPaint,
  markFirstScreenPainted,
  markFirstScreenShown,
  resetFirstScreen,
} from "./first-screen";

type IdleCallback = (deadline: { didTimeout: boolean; timeRemaining: () => number }) => void;
type IdleWindow = { requestIdleCallback?: unknown; cancelIdleCallback?: unknown };
const idleWindow = window as unknown as IdleWindow;
const original = { request: idleWindow.requestIdleCallback, cancel: idleWindow.cancelIdleCallback };

/** Idle callbacks the test hands out itself, each with the idle time it names. */
function fakeIdle() {
  const queue: IdleCallback[] = [];
  idleWindow.requestIdleCallback = vi.fn((callback: IdleCallback) => queue.push(callback));
  idleWindow.cancelIdleCallback = vi.fn();
  return {
    pending: () => queue.length,
    idle(ms: number, didTimeout = false) {
      queue.shift()?.({ didTimeout, timeRemaining: () => ms });
    },
  };
}

beforeEach(() => resetFirstScreen());

afterEach(() => {
  idleWindow.requestIdleCallback = original.request;
  idleWindow.cancelIdleCallback = original.cancel;
  vi.useRealTimers();
});

describe("afterFirstScreen", () => {
  it("waits for the first screen, then for an idle period with no frame pending", () => {
    const idle = fakeIdle();
    const task = vi.fn();
    afterFirstScreen(task);
    expect(idle.pending()).toBe(0);
    markFirstScreenShown();
    idle.idle(5);
    idle.idle(12);
    expect(task).not.toHaveBeenCalled();
    idle.idle(49);
    expect(task).toHaveBeenCalledTimes(1);
  });

  it("a screen marked when drawn counts as shown only after the frame that paints it", () => {
    vi.useFakeTimers();
    const idle = fakeIdle();
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) => frames.push(callback));
    const task = vi.fn();
    afterFirstScreen(task);
    markFirstScreenPainted();
    expect(idle.pending()).toBe(0);
    frames.shift()?.(0);
    expect(idle.pending()).toBe(0);
    vi.advanceTimersByTime(0);
    idle.idle(50);
    expect(task).toHaveBeenCalledTimes(1);
  });

  it("runs at once on the next idle moment when the first screen was already shown", () => {
    const idle = fakeIdle();
    markFirstScreenShown();
    const task = vi.fn();
    afterFirstScreen(task);
    idle.idle(50);
    expect(task).toHaveBeenCalledTimes(1);
  });

  it("stops waiting for a long idle period after a while, or when the idle callback timed out", () => {
    vi.useFakeTimers();
    const idle = fakeIdle();
    markFirstScreenShown();
    const patient = vi.fn();
    afterFirstScreen(patient);
    vi.advanceTimersByTime(IDLE_PATIENCE_MS);
    idle.idle(1);
    expect(patient).toHaveBeenCalledTimes(1);

    const timedOut = vi.fn();
    afterFirstScreen(timedOut);
    idle.idle(0, true);
    expect(timedOut).toHaveBeenCalledTimes(1);
  });

  it("runs after a short delay where idle callbacks are missing", () => {
    idleWindow.requestIdleCallback = undefined;
    vi.useFakeTimers();
    const task = vi.fn();
    afterFirstScreen(task);
    markFirstScreenShown();
    vi.advanceTimersByTime(NO_IDLE_DELAY_MS - 1);
    expect(task).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(task).toHaveBeenCalledTimes(1);
  });

  it("can be called off before the first screen and while waiting for idle time", () => {
    const idle = fakeIdle();
    const early = vi.fn();
    afterFirstScreen(early)();
    markFirstScreenShown();
    expect(idle.pending()).toBe(0);

    const late = vi.fn();
    const cancel = afterFirstScreen(late);
    cancel();
    idle.idle(50);
    expect(late).not.toHaveBeenCalled();
    expect(early).not.toHaveBeenCalled();
  });
});

describe("markFirstScreenOnPaint", () => {
  /** A browser that times element paints: the test hands out the entries. */
  function fakeElementTiming() {
    const observers: ((entries: { identifier: string }[]) => void)[] = [];
    class FakeObserver {
      static supportedEntryTypes = ["element", "paint"];
      constructor(private callback: (list: { getEntries: () => unknown[] }) => void) {}
      observe() {
        observers.push((entries) => this.callback({ getEntries: () => entries }));
      }
      disconnect() {}
    }
    vi.stubGlobal("PerformanceObserver", FakeObserver);
    return (identifier: string) => observers.forEach((deliver) => deliver([{ identifier }]));
  }

  afterEach(() => vi.unstubAllGlobals());

  it("counts the screen as shown at the paint of the named element, not of another", () => {
    const paint = fakeElementTiming();
    markFirstScreenOnPaint("week-task");
    paint("something-else");
    expect(isFirstScreenShown()).toBe(false);
    paint("week-task");
    expect(isFirstScreenShown()).toBe(true);
  });

  it("counts it as shown after a while when the paint is never reported", () => {
    vi.useFakeTimers();
    fakeElementTiming();
    markFirstScreenOnPaint("week-task");
    vi.advanceTimersByTime(PAINT_WATCH_LIMIT_MS - 1);
    expect(isFirstScreenShown()).toBe(false);
    vi.advanceTimersByTime(1);
    expect(isFirstScreenShown()).toBe(true);
  });
});
