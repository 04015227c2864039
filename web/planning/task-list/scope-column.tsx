import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";

const MIN_SCOPE_WIDTH = 64;

/**
 * The width of the scope column: the widest label, at most the larger of 64 px and 35 % of the list's
 * width less 16 px, rounded up.
 */
function scopeColumnWidth(widest: number, listWidth: number): number {
  return Math.ceil(Math.min(widest, Math.max(MIN_SCOPE_WIDTH, 0.35 * listWidth - 16)));
}

/** Measures the widest of some labels in the list's font, and the list's width, again on every resize. */
export function useScopeColumn(labels: readonly string[]): { width: number; listRef: (node: HTMLDivElement | null) => void; probe: ReactNode } {
  const [list, setList] = useState<HTMLDivElement | null>(null);
  const probeRef = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(0);
  const key = labels.join("\n");

  const measure = useCallback(() => {
    const probe = probeRef.current;
    if (!list || !probe) return;
    let widest = 0;
    for (const child of Array.from(probe.children)) widest = Math.max(widest, (child as HTMLElement).getBoundingClientRect().width);
    setWidth(scopeColumnWidth(widest, list.getBoundingClientRect().width));
  }, [list]);

  useLayoutEffect(() => {
    measure();
  }, [measure, key]);

  useEffect(() => {
    if (!list || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => measure());
    observer.observe(list);
    return () => observer.disconnect();
  }, [list, measure]);

  const probe = (
    <div ref={probeRef} aria-hidden="true" className="pointer-events-none invisible absolute h-0 overflow-hidden text-sm whitespace-nowrap">
      {labels.map((label, i) => (
        <span key={i} className="inline-block">
          {label}
        </span>
      ))}
    </div>
  );
  return { width, listRef: setList, probe };
}
