import { QueryObserver } from "@tanstack/react-query";
import { http, HttpResponse } from "msw";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { server, setupMockServer, tokenExpiringIn } from "@/test/msw";
import { API_BASE_URL } from "./config";
import { markFirstScreenShown, resetFirstScreen } from "./first-screen";
import { createQueryClient } from "./query-client";
import { StorageKey } from "./storage";
import { prefetchStartingWeek, startingWeek } from "./start";

setupMockServer();

/** A Wednesday; its week begins on Monday 11 January. */
const NOW = new Date(2027, 0, 13, 9, 30);
const WEEK = "2027-01-11";

function signIn(onboarded = "1") {
  localStorage.setItem(StorageKey.authToken, tokenExpiringIn(3600));
  localStorage.setItem(StorageKey.authOnboarded, onboarded);
}

beforeEach(() => resetFirstScreen());
afterEach(() => localStorage.clear());

describe("startingWeek", () => {
  it.each([
    { name: "the calendar's path", path: "/week", search: "", week: WEEK },
    { name: "the home path", path: "/", search: "", week: WEEK },
    { name: "a date in the address", path: "/week", search: "?date=2027-02-04", week: "2027-02-01" },
    { name: "a date that is not a date key", path: "/week", search: "?date=soon", week: WEEK },
    { name: "a date on the home path, which leads to this week", path: "/", search: "?date=2027-02-04", week: WEEK },
    { name: "another screen", path: "/tasks", search: "", week: null },
  ])("$name", ({ path, search, week }) => {
    signIn();
    expect(startingWeek({ pathname: path, search }, NOW)).toBe(week);
  });

  it("asks for nothing signed out or before the first run is done", () => {
    expect(startingWeek({ pathname: "/week", search: "" }, NOW)).toBeNull();
    signIn("0");
    expect(startingWeek({ pathname: "/week", search: "" }, NOW)).toBeNull();
  });
});

describe("prefetchStartingWeek", () => {
  it("sends the week's request at once, and the calendar drawn on its answer does not ask again until it has shown", async () => {
    signIn();
    let requests = 0;
    server.use(
      http.get(`${API_BASE_URL}/weeks/${WEEK}/calendar`, () => {
        requests += 1;
        return HttpResponse.json([{ id: "t1", text: "Standup", roleIds: [], calendarBindings: [] }]);
      }),
    );
    const client = createQueryClient();
    expect(prefetchStartingWeek(client, { pathname: "/week", search: "" }, NOW)).toBe(WEEK);
    const [query] = client.getQueryCache().getAll();
    expect(query.queryKey).toContain(WEEK);
    await expect.poll(() => query.state.data).toHaveLength(1);
    expect(requests).toBe(1);

    const watch = () => new QueryObserver(client, { queryKey: query.queryKey, queryFn: query.options.queryFn }).subscribe(() => undefined);
    const first = watch();
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(requests).toBe(1);
    first();

    // Once the calendar has shown its week, a calendar drawn again reads the week afresh as before.
    markFirstScreenShown();
    const again = watch();
    await expect.poll(() => requests).toBe(2);
    again();
  });

  it("asks for nothing where the address opens another screen", () => {
    signIn();
    const client = createQueryClient();
    expect(prefetchStartingWeek(client, { pathname: "/notes", search: "" }, NOW)).toBeNull();
    expect(client.getQueryCache().getAll()).toHaveLength(0);
  });
});
