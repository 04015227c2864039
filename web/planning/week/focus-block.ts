// Giving the keyboard focus back to a block once it is drawn: after a drop (the block is drawn anew in
// its new day), after the editor closes, and for the block of a task just created from a slot.

/** How long to wait for the block to be drawn (its task may still be on its way). */
const WAIT_MS = 3000;

/** The selector of the blocks of a task, or of one of its bindings. */
export function blockSelector(taskId: string, bindingId?: string): string {
  const id = bindingId === undefined ? `binding-${taskId}-` : `binding-${taskId}-${bindingId}`;
  return bindingId === undefined ? `[data-block^="${CSS.escape(id)}"]` : `[data-block="${CSS.escape(id)}"]`;
}

/**
 * Focuses the first element matching `selector` as soon as it is on the page, unless the focus has
 * meanwhile gone somewhere else than the page's body, or the user has pressed a key or the pointer since (they
 * have moved on: the focus is theirs). Returns a function that stops waiting.
 */
export function focusWhenDrawn(selector: string, ...fallbacks: string[]): () => void {
  const until = Date.now() + WAIT_MS;
  let timer = 0;
  // Capture listeners added now do not see the event being handled (the press that asked for this focus).
  const stop = () => {
    window.clearTimeout(timer);
    document.removeEventListener("keydown", stop, true);
    document.removeEventListener("pointerdown", stop, true);
  };
  document.addEventListener("keydown", stop, true);
  document.addEventListener("pointerdown", stop, true);
  const attempt = () => {
    const active = document.activeElement;
    // A block or a slot (where a drop or a dialog leaves it) may pass the focus on; anything else keeps it.
    if (active && active !== document.body && active.isConnected && !active.closest("[data-block], [data-day][data-slot]")) return stop();
    for (const candidate of [selector, ...fallbacks]) {
      const element = document.querySelector<HTMLElement>(candidate);
      if (element) {
        if (element !== active) element.focus();
        stop();
        return;
      }
    }
    if (Date.now() < until) timer = window.setTimeout(attempt, 50);
    else stop();
  };
  timer = window.setTimeout(attempt, 0);
  return stop;
}
