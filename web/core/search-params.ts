import { parseSearchWith, stringifySearchWith } from "@tanstack/react-router";

/**
 * Search parameters are JSON-aware: "true"/"false" read back as truth values, any JSON as that value,
 * anything else as text. A number reads back as the text it was written in, so that an id given plainly
 * ("42") reads the same as the quoted form and keeps every digit. A text that would read back as
 * something else is written JSON-quoted, so the client's own links read back unchanged.
 */
const parseJsonAware = parseSearchWith((text) => {
  const value: unknown = JSON.parse(text);
  return typeof value === "number" ? text : value;
});

export function parseSearch(searchStr: string): Record<string, unknown> {
  const search: Record<string, unknown> = parseJsonAware(searchStr);
  // The query decoder itself reads a number that writes back exactly as given ("42") as a number.
  for (const key of Object.keys(search)) {
    if (typeof search[key] === "number") search[key] = String(search[key]);
  }
  return search;
}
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
