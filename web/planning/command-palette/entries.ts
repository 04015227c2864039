// What the command palette lists and in which order: plain records and pure rules, no React.

import { fold } from "@/planning/quick-add";

/** The key of the action that turns the palette into quick add. */
export const ADD_TASK_KEY = "action:add-task";

export type EntryKind = "action" | "screen" | "role" | "project" | "tag" | "goal" | "dream" | "note" | "task";

export interface PaletteEntry {
  /** Unique across kinds ("role:12"); what the recent list keeps. */
  key: string;
  kind: EntryKind;
  label: string;
  /** A second line (a note's next words, a task's role); not searched. */
  detail?: string;
  /** A closed task: listed after the open ones. */
  closed?: boolean;
  /** Other words that find the entry (an action's synonyms); not shown. */
  keywords?: readonly string[];
}

export interface RankedEntry {
  entry: PaletteEntry;
  /** Where the query's words stand in the label, [start, end) pairs in label order. */
  ranges: Array<[number, number]>;
}

/** Kinds in the order their entries are listed when their matches are as good. */
const KIND_ORDER: readonly EntryKind[] = ["action", "screen", "task", "role", "project", "goal", "dream", "tag", "note"];

/** The places of the query's words in a text: each word once, at a word's beginning if it can. */
export function matchRanges(text: string, query: string): { ranges: Array<[number, number]>; score: number } | null {
  const words = fold(query).split(/\s+/).filter(Boolean);
  if (words.length === 0) return { ranges: [], score: 0 };
  const folded = fold(text);
  // Folding may change a text's length (rare letters); then the places are not shown, only the match counts.
  const sameLength = folded.length === text.length;
  const ranges: Array<[number, number]> = [];
  let score = 0;
  for (const word of words) {
    const atWordStart = new RegExp(`(^|[^\\p{L}\\p{N}])${escapeRegExp(word)}`, "u").exec(folded);
    const start = atWordStart ? atWordStart.index + atWordStart[1].length : folded.indexOf(word);
    if (start < 0) return null;
    score += start === 0 ? 3 : atWordStart ? 2 : 1;
    if (sameLength) ranges.push([start, start + word.length]);
  }
  if (folded === words.join(" ")) score += 5;
  ranges.sort((a, b) => a[0] - b[0]);
  return { ranges: mergeRanges(ranges), score };
}

function mergeRanges(ranges: Array<[number, number]>): Array<[number, number]> {
  const out: Array<[number, number]> = [];
  for (const range of ranges) {
    const last = out[out.length - 1];
    if (last && range[0] <= last[1]) last[1] = Math.max(last[1], range[1]);
    else out.push([...range]);
  }
  return out;
}

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

/**
 * The entries to list for a query. An empty query lists the recent entries first (newest first), then the
 * actions and screens. Otherwise every entry whose label (or keywords) holds all of the query's words, the better
 * matches first, open tasks before closed ones, then by kind and label.
 */
export function rankEntries(
  entries: readonly PaletteEntry[],
  query: string,
  recent: readonly string[] = [],
  limit = 50,
): RankedEntry[] {
  if (query.trim() === "") {
    const byKey = new Map(entries.map((entry) => [entry.key, entry]));
    const first = recent.flatMap((key) => {
      const entry = byKey.get(key);
      return entry ? [entry] : [];
    });
    const shown = new Set(first.map((entry) => entry.key));
    const rest = entries.filter((entry) => (entry.kind === "action" || entry.kind === "screen") && !shown.has(entry.key));
    return [...first, ...rest].slice(0, limit).map((entry) => ({ entry, ranges: [] }));
  }
  const scored: Array<RankedEntry & { score: number }> = [];
  for (const entry of entries) {
    const byLabel = matchRanges(entry.label, query);
    if (byLabel) {
      scored.push({ entry, ranges: byLabel.ranges, score: byLabel.score });
      continue;
    }
    const byKeyword = (entry.keywords ?? []).some((keyword) => matchRanges(keyword, query) !== null);
    if (byKeyword) scored.push({ entry, ranges: [], score: 0 });
  }
  scored.sort(
    (a, b) =>
      b.score - a.score ||
      Number(a.entry.closed ?? false) - Number(b.entry.closed ?? false) ||
      KIND_ORDER.indexOf(a.entry.kind) - KIND_ORDER.indexOf(b.entry.kind) ||
      a.entry.label.localeCompare(b.entry.label),
  );
  return scored.slice(0, limit).map(({ entry, ranges }) => ({ entry, ranges }));
}

/** The recent list after an entry was chosen: it first, no repeats, at most `max`. */
export function withRecent(recent: readonly string[], key: string, max = 8): string[] {
  return [key, ...recent.filter((k) => k !== key)].slice(0, max);
}

/** The recent list as stored (a JSON array of keys); anything else reads as empty. */
export function readRecent(stored: string | null): string[] {
  if (!stored) return [];
  try {
    const value: unknown = JSON.parse(stored);
    return Array.isArray(value) ? value.filter((k): k is string => typeof k === "string").slice(0, 8) : [];
  } catch {
    return [];
  }
}

/** The first line of a Markdown text as a title: without the marks that open a heading, list or quote. */
export function firstLine(text: string, max = 80): string {
  const line =
    text
      .split("\n")
      .map((l) => l.replace(/^\s*(#{1,6}\s+|[-*+]\s+(\[[ xX]\]\s+)?|>\s+|\d+\.\s+)/, "").trim())
      .find((l) => l !== "") ?? "";
  return line.length > max ? `${line.slice(0, max - 1)}…` : line;
}
