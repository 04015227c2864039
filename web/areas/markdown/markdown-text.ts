// Plain-text rules for the Markdown that long texts are stored in: bare checklist lines, the editor's
// trailing-backslash line breaks, ticking a checklist item in place and link addresses typed by hand.

/** A line whose first non-blank characters open or close a fenced code block. */
const FENCE = /^[ \t]*(?:```|~~~)/;

/** A checklist line written without its list marker: indentation, "[ ]", "[x]" or "[X]", then a blank. */
const BARE_TASK = /^([ \t]*)\[[ xX]\][ \t]/;

/**
 * A checklist marker at the start of a list item: optional indentation, an optional list marker ("-", "*",
 * "+", or a number with "." or ")") followed by blanks, then the bracketed box.
 */
const TASK_MARKER = /^[ \t]*(?:(?:[-*+]|\d{1,9}[.)])[ \t]+)?\[([ xX])\]/;

/** Splits a text into lines, each keeping its own line ending, so that offsets add up to the whole. */
function splitKeepingEnds(text: string): string[] {
  const lines = text.split("\n");
  return lines.map((line, index) => (index < lines.length - 1 ? `${line}\n` : line));
}

export interface NormalizedTaskLines {
  /** The text with "- " put before every bare checklist line outside fenced blocks. */
  text: string;
  /** Offsets in `text` at which a "- " was inserted, in ascending order. */
  insertions: number[];
}

/**
 * Gives bare checklist lines ("[ ] milk") their "- " list marker so that the Markdown readers see a
 * checklist item. Lines inside fenced code blocks, and the fence lines themselves, are left alone.
 */
export function normalizeTaskLines(text: string): NormalizedTaskLines {
  const insertions: number[] = [];
  let out = "";
  let fenced = false;
  for (const line of splitKeepingEnds(text)) {
    if (FENCE.test(line)) {
      fenced = !fenced;
      out += line;
      continue;
    }
    const bare = fenced ? null : BARE_TASK.exec(line);
    if (bare) {
      const indent = bare[1];
      insertions.push(out.length + indent.length);
      out += `${indent}- ${line.slice(indent.length)}`;
    } else {
      out += line;
    }
  }
  return { text: out, insertions };
}

/**
 * Drops the trailing backslash with which the editor's writer marks a line break inside a paragraph
 * (single line breaks are visible breaks already). A line ending in two backslashes keeps both, and
 * fenced code blocks are left alone.
 */
export function relaxHardBreaks(text: string): string {
  let fenced = false;
  return text
    .split("\n")
    .map((line) => {
      if (FENCE.test(line)) {
        fenced = !fenced;
        return line;
      }
      if (fenced) return line;
      const cr = line.endsWith("\r") ? "\r" : "";
      const body = cr ? line.slice(0, -1) : line;
      if (body.endsWith("\\") && !body.endsWith("\\\\")) return body.slice(0, -1) + cr;
      return line;
    })
    .join("\n");
}

/**
 * Ticks or unticks the checklist item that starts at `itemOffset` in the normalised text (see
 * `normalizeTaskLines`), and returns the whole stored text with only that box changed: a blank becomes
 * "x", an "x" or "X" becomes a blank. Returns null when no checklist marker is found there.
 */
export function toggleTaskAt(stored: string, itemOffset: number, insertions: readonly number[]): string | null {
  let offset = itemOffset;
  for (const position of insertions) {
    if (position < itemOffset) offset -= 2;
  }
  if (offset < 0 || offset > stored.length) return null;
  const match = TASK_MARKER.exec(stored.slice(offset));
  if (!match) return null;
  const box = offset + match[0].length - 2;
  const next = stored[box] === " " ? "x" : " ";
  return stored.slice(0, box) + next + stored.slice(box + 1);
}

/** A scheme at the start of an address: a letter, then letters, digits, "+", "." or "-", then ":". */
const SCHEME = /^[A-Za-z][A-Za-z0-9+.-]*:/;

/** The address a typed link target stands for: trimmed, with "https://" in front when it names no scheme. */
export function linkAddress(typed: string): string {
  const trimmed = typed.trim();
  if (trimmed === "" || SCHEME.test(trimmed)) return trimmed;
  return `https://${trimmed}`;
}
