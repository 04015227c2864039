// Waiting for a pressed pointer to be released: a layout change made while a button is held down moves what
// is under the pointer, and the click that should follow lands somewhere else (or nowhere).

let pressed = false;
let watching = false;
let waiting: Array<() => void> = [];

function onDown() {
  pressed = true;
}

function onUp() {
  pressed = false;
  const due = waiting;
  waiting = [];
  // After the click that this release makes, which is dispatched right after it.
  if (due.length) setTimeout(() => due.forEach((run) => run()), 0);
}

/** Starts following the pointer's buttons (once for the page); needed before `afterPointerRelease`. */
export function watchPointer(): void {
  if (watching || typeof document === "undefined") return;
  watching = true;
  document.addEventListener("pointerdown", onDown, true);
  document.addEventListener("pointerup", onUp, true);
  document.addEventListener("pointercancel", onUp, true);
}

/** Runs `callback` now, or, while a pointer button is held down, once it is released and its click is done. */
export function afterPointerRelease(callback: () => void): void {
  if (pressed) waiting.push(callback);
  else callback();
}
