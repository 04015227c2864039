import type { SyntheticEvent } from "react";

/**
 * A keep-open area (the toasts fixed at the bottom of the window) is an element whose pointer and focus
 * interaction does not count as outside an open dialog, sheet or popover: pressing a toast's button
 * leaves them open.
 *
 * The area marks the presses and focus moves that pass through it rather than being looked up from the
 * event's target: an outside press is only acted on at its click, when the pressed button (a toast's
 * Close, say) may already be gone from the page.
 */
const passedThrough = new WeakSet<Event>();

const mark = (event: SyntheticEvent) => {
  passedThrough.add(event.nativeEvent);
};

/** Spread on the area's root element. */
export const keepOpenArea = { onPointerDownCapture: mark, onFocusCapture: mark } as const;

/** Whether an outside-interaction event (carrying the press or focus move as `detail.originalEvent`) began in a keep-open area. */
function isInKeepOpenArea(event: Event): boolean {
  const original = (event as CustomEvent<{ originalEvent?: Event } | null>).detail?.originalEvent;
  return original !== undefined && passedThrough.has(original);
}

/**
 * An `onInteractOutside` handler for a dialog, sheet or popover: interaction in a keep-open area is
 * cancelled (the layer stays open); any other outside interaction goes on to `handler`, if given.
 */
export function outsideKeepOpenArea<E extends Event>(handler?: (event: E) => void): (event: E) => void {
  return (event) => {
    if (isInKeepOpenArea(event)) event.preventDefault();
    else handler?.(event);
  };
}
