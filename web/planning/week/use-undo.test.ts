import { act, fireEvent, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { UNDO_MS } from "./undo";
import { useUndo } from "./use-undo";

afterEach(() => {
  vi.useRealTimers();
  document.body.innerHTML = "";
});

describe("taking back the last change", () => {
  it("keeps the first undo of changes that follow one another under one key, and only the last change otherwise", () => {
    const { result } = renderHook(() => useUndo(true));
    const undone: string[] = [];
    act(() => result.current.offerUndo({ message: "a", undo: () => undone.push("a"), key: "len" }));
    act(() => result.current.offerUndo({ message: "b", undo: () => undone.push("b"), key: "len" }));
    expect(result.current.offer?.message).toBe("b");
    act(() => result.current.undo());
    expect(undone).toEqual(["a"]);
    expect(result.current.offer).toBeNull();

    act(() => result.current.offerUndo({ message: "c", undo: () => undone.push("c"), key: "len" }));
    act(() => result.current.offerUndo({ message: "d", undo: () => undone.push("d") }));
    act(() => result.current.undo());
    act(() => result.current.undo());
    expect(undone).toEqual(["a", "d"]);
  });

  it("answers Ctrl+Z and Cmd+Z outside text fields, and forgets the change after a few seconds", () => {
    vi.useFakeTimers();
    const { result, rerender } = renderHook(({ keys }) => useUndo(keys), { initialProps: { keys: true } });
    const undo = vi.fn();
    const field = document.body.appendChild(document.createElement("textarea"));

    act(() => result.current.offerUndo({ message: "moved", undo }));
    fireEvent.keyDown(field, { key: "z", ctrlKey: true });
    expect(undo).not.toHaveBeenCalled();
    rerender({ keys: false });
    fireEvent.keyDown(document.body, { key: "z", ctrlKey: true });
    expect(undo).not.toHaveBeenCalled();
    rerender({ keys: true });
    fireEvent.keyDown(document.body, { key: "z", metaKey: true });
    expect(undo).toHaveBeenCalledTimes(1);

    act(() => result.current.offerUndo({ message: "moved again", undo }));
    act(() => vi.advanceTimersByTime(UNDO_MS + 1));
    expect(result.current.offer).toBeNull();
    fireEvent.keyDown(document.body, { key: "z", ctrlKey: true });
    expect(undo).toHaveBeenCalledTimes(1);
  });
});
