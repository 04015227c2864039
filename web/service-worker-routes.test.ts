import { describe, expect, it } from "vitest";
import { leftToNetwork } from "./service-worker-routes";

describe("page loads the service worker answers with the entry page", () => {
  it.each([
    ["/", false],
    ["/week", false],
    ["/week?task=1", false],
    ["/settings", false],
    ["/davina", false],
    ["/apiary", false],
    ["/api/feeds/ork_1.ics", true],
    ["/api/feeds/ork_1.ics?role=r1", true],
    ["/dav", true],
    ["/dav/", true],
    ["/dav/calendars/events/", true],
    ["/dav?x=1", true],
    ["/.well-known/caldav", true],
    ["/.well-known/carddav", true],
  ])("%s goes to the network: %s", (path, network) => {
    expect(leftToNetwork(path)).toBe(network);
  });
});
