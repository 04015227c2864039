import { parseSearchWith, stringifySearchWith } from "@tanstack/react-router";

/**
 * Search parameters are JSON-aware: "true"/"false" read back as truth values, numbers as numbers, any
 * JSON as that value, anything else as text. A text that would read back as something else is written
 * JSON-quoted, so the client's own links read back unchanged.
 */
export const parseSearch = parseSearchWith(JSON.parse);
export const stringifySearch = stringifySearchWith(JSON.stringify, JSON.parse);

/** Keeps a search parameter only when it decoded to text. */
export function textParam(value: unknown): string | undefined {
  return typeof value === "string" ? value : undefined;
}

const DATE_KEY = /^\d{4}-\d{2}-\d{2}$/;

/** Keeps a date parameter only in the four-two-two digit form. */
export function dateParam(value: unknown): string | undefined {
  return typeof value === "string" && DATE_KEY.test(value) ? value : undefined;
}
