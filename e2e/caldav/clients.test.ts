import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { apiJson } from "../browser/support/api";
import { createAccount, type Account } from "../browser/support/service";
import { caldavClient, type DavLogin } from "./support/python";
import { postgresAvailable, startServiceOn, type RunningService, type StoreKind } from "./support/service";
import { summaries, vdirsyncerMirror } from "./support/vdirsyncer";

// Real third-party CalDAV clients from Debian (python3-caldav, vdirsyncer) plan a fixed fortnight with the
// service, on each store. The planner's own answers are read through the REST API with a fixed device date.

const WEEKS = ["2027-01-04", "2027-01-11"];
const DEVICE_DATE = "2027-01-04";

interface Binding {
  id: string;
  date: string;
  time: string | null;
  durationMinutes: number;
  completed: boolean;
}
interface Task {
  id: string;
  text: string;
  roleIds: string[];
  closedAt: string | null;
  calendarBindings: Binding[];
}
interface Occurrence {
  summary: string;
  start: string;
  end: string | null;
}

/** "2027-01-04" moved by n days. */
function plusDays(day: string, n: number): string {
  const date = new Date(`${day}T00:00:00Z`);
  date.setUTCDate(date.getUTCDate() + n);
  return date.toISOString().slice(0, 10);
}

/** A binding as a calendar client sees its occurrence: floating start and end, or whole days. */
function occurrenceOf(text: string, binding: Binding): Occurrence {
  if (binding.time === null) return { summary: text, start: binding.date, end: plusDays(binding.date, 1) };
  const start = new Date(`${binding.date}T${binding.time}:00Z`);
  const end = new Date(start.getTime() + binding.durationMinutes * 60_000);
  return { summary: text, start: start.toISOString().slice(0, 16), end: end.toISOString().slice(0, 16) };
}

const byStart = (a: Occurrence, b: Occurrence) => a.start.localeCompare(b.start) || a.summary.localeCompare(b.summary);

const STORES: { kind: StoreKind; name: string; skip: boolean }[] = [
  { kind: "sqlite", name: "on SQLite", skip: false },
  postgresAvailable()
    ? { kind: "postgresql", name: "on PostgreSQL", skip: false }
    : { kind: "postgresql", name: "on PostgreSQL (skipped: no pg_ctl under /usr/lib/postgresql; install postgresql)", skip: true },
];

for (const store of STORES) {
  describe.skipIf(store.skip)(`CalDAV clients ${store.name}`, () => {
    let service: RunningService;
    let owner: Account;
    let key: string;
    let assistantKey: string;
    let strangerKey: string;
    let roles: { work: string; home: string };

    const api = <T>(path: string, request: { method?: string; body?: unknown } = {}) =>
      apiJson<T>(service.api, owner, path, { ...request, clientDate: DEVICE_DATE });
    const login = (path: string, password = key): DavLogin => ({ url: `${service.origin}${path}`, user: owner.email, password });
    const planned = async (weekKey: string) => api<Task[]>(`/weeks/${weekKey}/calendar`);
    const newTask = (text: string, roleId: string) =>
      api<Task>(`/weeks/${WEEKS[0]}/goals`, { method: "POST", body: { text, roleIds: [roleId], lifeRoleId: roleId } });

    beforeAll(async () => {
      service = await startServiceOn(store.kind);
      owner = await createAccount(service.api, `caldav-${store.kind}`);
      const work = await api<{ id: string }>("/roles", { method: "POST", body: { name: "Work" } });
      const home = await api<{ id: string }>("/roles", { method: "POST", body: { name: "Home" } });
      roles = { work: work.id, home: home.id };

      // Stand-ups on Monday, Wednesday and Friday at 09:00 for both weeks; one visit; one whole day; one task
      // without a day.
      const standup = await newTask("Stand-up", roles.work);
      await api(`/weeks/goals/${standup.id}/repeats`, {
        method: "POST",
        body: { kind: 0, days: 1 | 4 | 16, timeOfDay: "09:00", durationMinutes: 15, untilDate: "2027-01-17" },
      });
      const dentist = await newTask("Dentist", roles.home);
      await api(`/weeks/goals/${dentist.id}/bindings`, { method: "POST", body: { date: "2027-01-05", time: "14:30", durationMinutes: 60 } });
      const planning = await newTask("Planning day", roles.work);
      await api(`/weeks/goals/${planning.id}/bindings`, { method: "POST", body: { date: "2027-01-13", time: null, durationMinutes: 0 } });
      await newTask("Buy stamps", roles.home);

      const made = (body: unknown) => api<{ token: string }>("/tokens", { method: "POST", body });
      key = (await made({ name: "Clients", scope: "calendar" })).token;
      assistantKey = (await made({ name: "Assistant" })).token;
      const stranger = await createAccount(service.api, `caldav-other-${store.kind}`);
      strangerKey = (
        await apiJson<{ token: string }>(service.api, stranger, "/tokens", { method: "POST", body: { name: "Theirs", scope: "calendar" } })
      ).token;
    });

    afterAll(async () => {
      await service?.stop();
    });

    it("discovery from /dav/ and from the well-known address finds the principal, the home and both calendars", async () => {
      const fromDav = await caldavClient("discover", login("/dav/"));
      const fromWellKnown = await caldavClient("discover", login("/.well-known/caldav"));
      expect(fromDav).toEqual({
        principal: `${service.origin}/dav/principals/me/`,
        home: `${service.origin}/dav/calendars/`,
        calendars: [
          { url: `${service.origin}/dav/calendars/events/`, name: expect.any(String), components: ["VEVENT"] },
          { url: `${service.origin}/dav/calendars/tasks/`, name: expect.any(String), components: ["VTODO"] },
        ],
      });
      expect(fromWellKnown).toEqual(fromDav);
    });

    it("a wrong key, an assistant key and another account's key are refused", async () => {
      for (const password of ["orb_not-a-key", assistantKey, strangerKey]) {
        expect(await caldavClient("status", login("/dav/", password)), password.slice(0, 8)).toEqual({ status: 401 });
      }
      expect(await caldavClient("status", login("/dav/"))).toEqual({ status: 207 });
    });

    it("the occurrences the server expands for the fortnight are the planner's calendar of those weeks", async () => {
      const fromPlanner: Occurrence[] = [];
      for (const weekKey of WEEKS) {
        for (const task of await planned(weekKey)) {
          for (const binding of task.calendarBindings) {
            if (binding.date >= weekKey && binding.date < plusDays(weekKey, 7)) fromPlanner.push(occurrenceOf(task.text, binding));
          }
        }
      }
      const fromClient = await caldavClient<(Occurrence & { rule: boolean })[]>("expand", {
        ...login("/dav/"),
        start: `${WEEKS[0]}T00:00:00`,
        end: `${plusDays(WEEKS[1], 7)}T00:00:00`,
      });
      expect(fromClient.filter((event) => event.rule), "the server left rules unexpanded").toEqual([]);
      expect(fromClient.map(({ summary, start, end }) => ({ summary, start, end })).sort(byStart)).toEqual(fromPlanner.sort(byStart));
      expect(fromPlanner.filter((event) => event.summary === "Stand-up").map((event) => event.start)).toEqual(
        ["2027-01-04", "2027-01-06", "2027-01-08", "2027-01-11", "2027-01-13", "2027-01-15"].map((day) => `${day}T09:00`),
      );
    });

    it("a write with a stale tag, or a create over an existing event, is refused with 412 and changes nothing", async () => {
      expect(await caldavClient("conflict", { ...login("/dav/"), summary: "Dentist" })).toEqual({
        staleIfMatch: 412,
        ifNoneMatch: 412,
        unchanged: true,
      });
      const dentist = (await planned(WEEKS[0])).find((task) => task.text === "Dentist");
      expect(dentist?.calendarBindings.map((b) => [b.date, b.time])).toEqual([["2027-01-05", "14:30"]]);
    });

    it("an event moved in the client is where the planner shows it", async () => {
      // Tuesday 14:30 to Wednesday 10:00.
      await caldavClient("move", { ...login("/dav/"), summary: "Dentist", minutes: 19 * 60 + 30 });
      const dentist = (await planned(WEEKS[0])).find((task) => task.text === "Dentist");
      expect(dentist?.calendarBindings.map((b) => ({ date: b.date, time: b.time, durationMinutes: b.durationMinutes }))).toEqual([
        { date: "2027-01-06", time: "10:00", durationMinutes: 60 },
      ]);
    });

    it("a task completed in the client is closed in the planner on its completion day", async () => {
      await caldavClient("complete", { ...login("/dav/"), summary: "Buy stamps", completed: "2026-12-30T16:00:00+00:00" });
      const closed = await api<{ goals: Task[] }>("/roles/goals?closed=true");
      const stamps = closed.goals.find((task) => task.text === "Buy stamps");
      expect(stamps?.closedAt?.slice(0, 10)).toBe("2026-12-30");
      const open = await api<{ goals: Task[] }>("/roles/goals?closed=false");
      expect(open.goals.map((task) => task.text)).not.toContain("Buy stamps");
    });

    it("vdirsyncer finds the calendars from the bare origin, and its next sync brings a change made through the API", async () => {
      const mirror = vdirsyncerMirror(service.origin, owner.email, key);
      try {
        await mirror.sync();
        expect(mirror.local("events")).toEqual(expect.arrayContaining(["Dentist", "Planning day", "Stand-up"]));
        const planning = (await planned(WEEKS[1])).find((task) => task.text === "Planning day")!;
        await api(`/weeks/goals/${planning.id}`, { method: "PUT", body: { text: "Planning day, moved to the office" } });
        const visit = await newTask("Car service", roles.home);
        await api(`/weeks/goals/${visit.id}/bindings`, { method: "POST", body: { date: "2027-01-07", time: "08:00", durationMinutes: 90 } });
        await mirror.sync();
        const events = mirror.local("events");
        expect(events).toEqual(expect.arrayContaining(["Car service", "Planning day, moved to the office"]));
        expect(events).not.toContain("Planning day");
      } finally {
        mirror.dispose();
      }
    });

    it("the feed answers text/calendar with a tag, 304 for that tag, one role's plan by role, and nothing for other keys", async () => {
      const feed = `${service.api}/feeds/${encodeURIComponent(key)}.ics`;
      const whole = await fetch(feed);
      expect(whole.status).toBe(200);
      expect(whole.headers.get("content-type")).toMatch(/^text\/calendar/);
      const tag = whole.headers.get("etag");
      expect(tag).toBeTruthy();
      const text = await whole.text();
      expect(text).toMatch(/^BEGIN:VCALENDAR/);
      // Every event of the account lies in the fortnight: the feed holds what the planner shows there.
      const shown = (await Promise.all(WEEKS.map(planned))).flat().filter((task) => task.calendarBindings.length > 0);
      const texts = (roleId?: string) => new Set(shown.filter((task) => !roleId || task.roleIds.includes(roleId)).map((task) => task.text));
      expect(texts(roles.home).size).toBeGreaterThan(0);
      expect(texts(roles.home).size).toBeLessThan(texts().size);
      expect(new Set(summaries(text))).toEqual(texts());
      expect((await fetch(feed, { headers: { "If-None-Match": tag! } })).status).toBe(304);

      const home = await fetch(`${feed}?role=${encodeURIComponent(roles.home)}`);
      expect(new Set(summaries(await home.text()))).toEqual(texts(roles.home));
      for (const other of ["orb_not-a-key", assistantKey]) {
        expect((await fetch(`${service.api}/feeds/${encodeURIComponent(other)}.ics`)).status).toBe(404);
      }
    });
  });
}
