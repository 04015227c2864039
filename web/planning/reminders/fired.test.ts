import { describe, expect, it } from "vitest";
import { FIRED_STORAGE_KEY, markFired, readFired } from "./fired";

const DAY = 24 * 60 * 60_000;

describe("the fired reminders' record", () => {
  it("keeps what was marked, forgets marks three weeks past their moment, and reads damaged storage as empty", () => {
    const now = Date.UTC(2026, 2, 30, 12);
    markFired([{ key: "old", at: now - 22 * DAY }, { key: "recent", at: now - 20 * DAY }], now - 21 * DAY);
    markFired([{ key: "today", at: now }], now);
    expect([...readFired()].sort()).toEqual(["recent", "today"]);

    localStorage.setItem(FIRED_STORAGE_KEY, "not json");
    expect(readFired().size).toBe(0);
    markFired([{ key: "again", at: now }], now);
    expect([...readFired()]).toEqual(["again"]);
  });
});
