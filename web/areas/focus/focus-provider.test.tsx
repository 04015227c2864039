import { act, renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { ALL_SCOPE, type Scope } from "@/planning/tasks";
import { FocusProvider, useFocus, useFocusScope, useScopeFilter } from "./focus-provider";

const wrapper = ({ children }: { children?: ReactNode }) => (
  <FocusProvider now={() => new Date("2026-03-02T09:00:00Z")}>{children}</FocusProvider>
);

function useHarness() {
  const focus = useFocus();
  const [scope, setScope] = useScopeFilter(ALL_SCOPE);
  return { focus, scope, setScope };
}

const work: Scope = { type: "role", roleId: "work" };
const home: Scope = { type: "role", roleId: "home" };
const project: Scope = { type: "project", projectId: "p1", roleId: "work" };

afterEach(() => localStorage.clear());

describe("focus state", () => {
  it("stores a started focus with its start time and removes it on stop", () => {
    const { result } = renderHook(useFocus, { wrapper });
    act(() => result.current.start({ type: "role", roleId: "work" }));
    expect(JSON.parse(localStorage.getItem("focus") ?? "null")).toEqual({ scope: work, startedAt: "2026-03-02T09:00:00.000Z" });
    act(() => result.current.stop());
    expect(localStorage.getItem("focus")).toBeNull();
    expect(result.current.state).toBeNull();
  });

  it("reads the stored focus when it mounts", () => {
    localStorage.setItem("focus", JSON.stringify({ scope: project, startedAt: "2026-03-02T08:00:00Z" }));
    const { result } = renderHook(useFocusScope, { wrapper });
    expect(result.current).toEqual(project);
  });

  it("useFocus fails outside the provider; useFocusScope reads no focus there", () => {
    expect(() => renderHook(useFocus)).toThrow("useFocus must be used within FocusProvider");
    expect(renderHook(useFocusScope).result.current).toBeNull();
  });
});

describe("a screen's scope filter under focus", () => {
  it("starts at all without focus and at the focused scope with one", () => {
    expect(renderHook(useHarness, { wrapper }).result.current.scope).toEqual(ALL_SCOPE);
    localStorage.setItem("focus", JSON.stringify({ scope: work, startedAt: "2026-03-02T08:00:00Z" }));
    expect(renderHook(useHarness, { wrapper }).result.current.scope).toEqual(work);
  });

  it("follows a new focus at once, keeps the user's own choice, and stays as it is when focus stops", () => {
    const { result } = renderHook(useHarness, { wrapper });
    act(() => result.current.focus.start(work));
    expect(result.current.scope).toEqual(work);
    act(() => result.current.setScope(home));
    expect(result.current.scope).toEqual(home);
    act(() => result.current.focus.start({ type: "project", projectId: "p1", roleId: "work" }));
    expect(result.current.scope).toEqual(project);
    act(() => result.current.focus.stop());
    expect(result.current.scope).toEqual(project);
  });

  it("starting the same scope again sets the filter back to it", () => {
    const { result } = renderHook(useHarness, { wrapper });
    act(() => result.current.focus.start(work));
    act(() => result.current.setScope(home));
    act(() => result.current.focus.start(work));
    expect(result.current.scope).toEqual(work);
  });
});
