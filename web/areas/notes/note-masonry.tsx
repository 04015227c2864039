import { useSyncExternalStore, type ReactNode } from "react";
import { dealColumns } from "./note-filters";

const ONE_COLUMN = "(max-width: 640px)";
const TWO_COLUMNS = "(max-width: 1024px)";

function subscribe(listener: () => void): () => void {
  if (typeof window.matchMedia !== "function") return () => undefined;
  const queries = [window.matchMedia(ONE_COLUMN), window.matchMedia(TWO_COLUMNS)];
  for (const query of queries) query.addEventListener("change", listener);
  return () => {
    for (const query of queries) query.removeEventListener("change", listener);
  };
}

function columnCount(): number {
  if (typeof window.matchMedia !== "function") return 3;
  if (window.matchMedia(ONE_COLUMN).matches) return 1;
  return window.matchMedia(TWO_COLUMNS).matches ? 2 : 3;
}

/** Three columns, two on windows up to 1024 px wide, one up to 640 px. */
function useMasonryColumns(): number {
  return useSyncExternalStore(subscribe, columnCount, () => 3);
}

/** Items dealt into the columns in turn, first to the first column, second to the second, and so on. */
export function NoteMasonry<T>({ items, render }: { items: readonly T[]; render: (item: T) => ReactNode }) {
  const columns = dealColumns(items, useMasonryColumns());
  return (
    <div className="flex items-start gap-3">
      {columns.map((column, index) => (
        <div key={index} className="flex min-w-0 flex-1 flex-col">
          {column.map(render)}
        </div>
      ))}
    </div>
  );
}
