// Work that waits for the first screen: code that only later screens, dialogs and the editor need is fetched
// once the screen the page opened on shows its content and the browser then has nothing else to do, so that
// it never competes with what that screen needs.

/** An idle period at least this long means no frame is pending: the browser is truly idle. */
const TRULY_IDLE_MS = 40;
/** Past this long after the first screen, the work runs at the next idle moment, however short. */
export const IDLE_PATIENCE_MS = 10_000;
/** Where idle callbacks are missing, the work runs this long after the first screen. */
export const NO_IDLE_DELAY_MS = 1000;

let shown = false;
let waiting: (() => void)[] = [];

/**
 * Says that the first screen shows its content (the calendar its week), once the frame that shows it has been
 * painted: the next animation frame comes before that paint, the task queued from it after. The waiting work
 * is then scheduled.
 */
export function markFirstScreenPainted(): void {
  if (shown) return;
  if (typeof window.requestAnimationFrame !== "function") return markFirstScreenShown();
  window.requestAnimationFrame(() => window.setTimeout(markFirstScreenShown, 0));
}

/** Past this long, a screen watched for the paint of its content counts as shown without the browser's word. */
export const PAINT_WATCH_LIMIT_MS = 3000;

/** The attribute that asks the browser to time the paint of an element's text. */
export const ELEMENT_TIMING_ATTRIBUTE = "elementtiming";

/**
 * Counts the first screen as shown when the browser reports the paint of an element whose `elementtiming`
 * attribute is `identifier` (where the browser times element paints), else once the frame that shows the
 * content has passed; at the latest after a while. Call it when the content has been drawn. Returns a function
 * that stops watching.
 */
export function markFirstScreenOnPaint(identifier: string): () => void {
  if (shown) return () => undefined;
  const timed = typeof PerformanceObserver !== "undefined" && PerformanceObserver.supportedEntryTypes?.includes("element");
  if (!timed) {
    markFirstScreenPainted();
    return () => undefined;
  }
  const observer = new PerformanceObserver((list) => {
    if (list.getEntries().some((entry) => (entry as PerformanceEntry & { identifier?: string }).identifier === identifier)) done();
  });
  const timer = window.setTimeout(() => done(), PAINT_WATCH_LIMIT_MS);
  function done() {
    observer.disconnect();
    window.clearTimeout(timer);
    markFirstScreenShown();
  }
  observer.observe({ type: "element", buffered: true });
  return () => {
    observer.disconnect();
    window.clearTimeout(timer);
  };
}

/** Says that the first screen shows its content now; the waiting work is scheduled. */
export function markFirstScreenShown(): void {
  if (shown) return;
  shown = true;
  const run = waiting;
  waiting = [];
  for (const start of run) start();
}

export function isFirstScreenShown(): boolean {
  return shown;
}

/** Runs `task` when the browser is idle with no frame pending (or at the latest idle moment after a while). */
function whenTrulyIdle(task: () => void): () => void {
  let cancelled = false;
  let cancelCurrent = () => undefined as void;
  if (typeof window.requestIdleCallback !== "function") {
    const timer = window.setTimeout(() => !cancelled && task(), NO_IDLE_DELAY_MS);
    return () => {
      cancelled = true;
      window.clearTimeout(timer);
    };
  }
  const since = Date.now();
  const ask = () => {
    const handle = window.requestIdleCallback(
      (deadline) => {
        if (cancelled) return;
        const patient = Date.now() - since < IDLE_PATIENCE_MS;
        if (patient && !deadline.didTimeout && deadline.timeRemaining() < TRULY_IDLE_MS) ask();
        else task();
      },
      { timeout: IDLE_PATIENCE_MS },
    );
    cancelCurrent = () => window.cancelIdleCallback?.(handle);
  };
  ask();
  return () => {
    cancelled = true;
    cancelCurrent();
  };
}

/**
 * Runs `task` once the first screen has shown its content and the browser is truly idle. Returns a function
 * that calls it off.
 */
export function afterFirstScreen(task: () => void): () => void {
  let cancelled = false;
  let cancelIdle: (() => void) | undefined;
  const start = () => {
    if (!cancelled) cancelIdle = whenTrulyIdle(task);
  };
  if (shown) start();
  else waiting.push(start);
  return () => {
    cancelled = true;
    cancelIdle?.();
    waiting = waiting.filter((s) => s !== start);
  };
}

/** Forgets that the first screen was shown (for tests). */
export function resetFirstScreen(): void {
  shown = false;
  waiting = [];
}
