import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { focusWhenDrawn } from "./focus-block";

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  document.body.innerHTML = "";
});

function slot(name: string): HTMLButtonElement {
  const button = document.createElement("button");
  button.dataset.day = "0";
  button.dataset.slot = name;
  document.body.append(button);
  return button;
}

function drawBlock(): HTMLButtonElement {
  const block = document.createElement("button");
  block.dataset.block = "binding-t1-b1";
  document.body.append(block);
  return block;
}

describe("focus given to a block once it is drawn", () => {
  it("goes to the block when it comes, from a slot the dialog left the focus on", () => {
    slot("09:00").focus();
    focusWhenDrawn('[data-block^="binding-t1-"]');
    vi.advanceTimersByTime(200);
    const block = drawBlock();
    vi.advanceTimersByTime(100);
    expect(document.activeElement).toBe(block);
  });

  it("stays where the user is once they have pressed a key or the pointer", () => {
    for (const press of [() => new KeyboardEvent("keydown", { key: "ArrowDown", shiftKey: true }), () => new Event("pointerdown")]) {
      const other = slot("14:00");
      focusWhenDrawn('[data-block^="binding-t1-"]');
      other.focus();
      other.dispatchEvent(Object.assign(press(), {}));
      drawBlock();
      vi.advanceTimersByTime(500);
      expect(document.activeElement).toBe(other);
      document.body.innerHTML = "";
    }
  });

  it("gives up after a while when the block never comes", () => {
    const start = slot("09:00");
    start.focus();
    focusWhenDrawn('[data-block^="binding-t1-"]');
    vi.advanceTimersByTime(5000);
    drawBlock();
    vi.advanceTimersByTime(500);
    expect(document.activeElement).toBe(start);
  });
});
