import { describe, expect, it } from "vitest";
import { caldavAddress, feedAddress } from "./calendars-addresses";

describe("calendar addresses", () => {
  it.each([
    // API base, page origin, CalDAV address, feed of every role, feed of role "r 1"
    ["/api", "https://plan.example.org", "https://plan.example.org/dav/", "https://plan.example.org/api/feeds/ork_1.ics"],
    ["https://api.example.org/api/", "tauri://localhost", "https://api.example.org/dav/", "https://api.example.org/api/feeds/ork_1.ics"],
    ["http://127.0.0.1:8080/api", "http://127.0.0.1:3000", "http://127.0.0.1:8080/dav/", "http://127.0.0.1:8080/api/feeds/ork_1.ics"],
  ])("base %s on %s", (base, origin, dav, feed) => {
    expect(caldavAddress(base, origin)).toBe(dav);
    expect(feedAddress(base, origin, "ork_1")).toBe(feed);
    expect(feedAddress(base, origin, "ork_1", "r 1")).toBe(`${feed}?role=r%201`);
  });
});
