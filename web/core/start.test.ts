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
  it("sends the week's requests at once, and the calendar drawn on their answers does not ask again until it has shown", async () => {
    signIn();
    const requests: string[] = [];
    const answer = (body: object) => ({ request }: { request: Request }) => {
      const url = new URL(request.url);
      requests.push(url.pathname.slice(url.pathname.lastIndexOf("/")) + url.search);
      return HttpResponse.json(body);
    };
    server.use(
      http.get(`${API_BASE_URL}/weeks/${WEEK}/calendar`, answer([{ id: "t1", text: "Standup", roleIds: [], calendarBindings: [] }])),
      http.get(`${API_BASE_URL}/roles`, answer([])),
      http.get(`${API_BASE_URL}/anniversaries`, answer([])),
    );
    const client = createQueryClient();
    expect(prefetchStartingWeek(client, { pathname: "/week", search: "" }, NOW)).toBe(WEEK);
    const queries = client.getQueryCache().getAll();
    await expect.poll(() => queries.every((query) => query.state.status === "success")).toBe(true);
    expect(requests.sort()).toEqual(["/anniversaries", "/calendar", `/roles?activeFor=${WEEK}`]);
    const calendar = queries.find((query) => query.queryKey.includes("calendar"))!;
    expect(calendar.state.data).toHaveLength(1);

    const watchAll = () =>
      queries.map((query) => new QueryObserver(client, { queryKey: query.queryKey, queryFn: query.options.queryFn }).subscribe(() => undefined));
    const first = watchAll();
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(requests).toHaveLength(3);
    first.forEach((stop) => stop());

    // Once the calendar has shown its week, a calendar drawn again reads it all afresh as before.
    markFirstScreenShown();
    const again = watchAll();
    await expect.poll(() => requests.length).toBe(6);
    again.forEach((stop) => stop());
  });

  it("asks for nothing where the address opens another screen", () => {
    signIn();
    const client = createQueryClient();
    expect(prefetchStartingWeek(client, { pathname: "/notes", search: "" }, NOW)).toBeNull();
    expect(client.getQueryCache().getAll()).toHaveLength(0);
  });
});
