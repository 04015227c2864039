// A notes service in memory for unit tests: the endpoints answer as the real service does (newest first,
// a repeated create answers the stored note, an unknown id answers 404), and every request is recorded.

import { http, HttpResponse, delay } from "msw";
import { API_BASE_URL } from "@/core/config";
import { server } from "@/test/msw";
import type { Note } from "./note";

export function aNote(id: string, extra: Partial<Note> = {}): Note {
  return {
    id,
    text: `Note ${id}`,
    lifeRoleId: null,
    projectId: null,
    sortOrder: 0,
    createdAt: "2026-03-01T08:00:00.000Z",
    updatedAt: "2026-03-01T08:00:00.000Z",
    tagIds: [],
    ...extra,
  };
}

export interface FakeNotesService {
  /** What the service holds, newest first. */
  notes(): Note[];
  /** "POST n1", "PUT n1 text", "DELETE n1" in the order they arrived. */
  requests(): string[];
  /** Holds the answers of the matching requests until `release` is called. */
  hold(match: (request: string) => boolean): { release: () => void };
  /** Answers every write with this status from now on (null: answer normally again). */
  failWith(status: number | null): void;
}

export function fakeNotesService(initial: Note[] = []): FakeNotesService {
  let stored = [...initial];
  const log: string[] = [];
  const holds: { match: (request: string) => boolean; gate: Promise<void> }[] = [];
  let failure: number | null = null;
  let clock = Date.parse("2026-03-02T09:00:00.000Z");
  const stamp = () => new Date((clock += 1000)).toISOString();

  const waitIfHeld = async (request: string) => {
    for (const hold of holds) if (hold.match(request)) await hold.gate;
  };

  server.use(
    http.get(`${API_BASE_URL}/notes`, () => HttpResponse.json(stored)),
    http.post(`${API_BASE_URL}/notes`, async ({ request }) => {
      const body = (await request.json()) as Note;
      const entry = `POST ${body.id}`;
      log.push(entry);
      await waitIfHeld(entry);
      if (failure) return new HttpResponse(null, { status: failure });
      const existing = stored.find((n) => n.id === body.id);
      if (existing) return HttpResponse.json(existing);
      const now = stamp();
      const note: Note = { ...aNote(body.id), ...body, tagIds: body.tagIds ?? [], createdAt: now, updatedAt: now };
      stored = [note, ...stored];
      return HttpResponse.json(note, { status: 201 });
    }),
    http.put(`${API_BASE_URL}/notes/:id`, async ({ request, params }) => {
      const body = (await request.json()) as Partial<Note>;
      const entry = `PUT ${String(params.id)} ${body.text}`;
      log.push(entry);
      await waitIfHeld(entry);
      await delay(1);
      if (failure) return new HttpResponse(null, { status: failure });
      const existing = stored.find((n) => n.id === params.id);
      if (!existing) return new HttpResponse(null, { status: 404 });
      const note = { ...existing, ...body, updatedAt: stamp() };
      stored = stored.map((n) => (n.id === note.id ? note : n));
      return HttpResponse.json(note);
    }),
    http.delete(`${API_BASE_URL}/notes/:id`, async ({ params }) => {
      const entry = `DELETE ${String(params.id)}`;
      log.push(entry);
      await waitIfHeld(entry);
      if (failure) return new HttpResponse(null, { status: failure });
      if (!stored.some((n) => n.id === params.id)) return new HttpResponse(null, { status: 404 });
      stored = stored.filter((n) => n.id !== params.id);
      return new HttpResponse(null, { status: 204 });
    }),
  );

  return {
    notes: () => stored,
    requests: () => log,
    hold(match) {
      let release = () => undefined as void;
      const gate = new Promise<void>((resolve) => (release = resolve));
      holds.push({ match, gate });
      return { release };
    },
    failWith(status) {
      failure = status;
    },
  };
}
