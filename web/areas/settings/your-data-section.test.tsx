import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { http, HttpResponse } from "msw";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resetConnectionStateForTests } from "@/core/api";
import { API_BASE_URL } from "@/core/config";
import { server, setupMockServer } from "@/test/msw";
import { openSettingsAs } from "./account-settings-render";

setupMockServer();

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"], now: new Date("2026-03-04T10:00:00") });
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  resetConnectionStateForTests();
  localStorage.clear();
});

interface Seen {
  query: string;
  type: string | null;
  body: string;
}

/** Answers the import from a queue of answers, one per request, keeping what each request sent. */
function importService(answers: Array<() => Response | Promise<Response>>) {
  const seen: Seen[] = [];
  server.use(
    http.post(`${API_BASE_URL}/import`, async ({ request }) => {
      seen.push({ query: new URL(request.url).search, type: request.headers.get("content-type"), body: await request.text() });
      const next = answers.shift();
      return next ? next() : HttpResponse.json({ error: "unexpected" }, { status: 500 });
    }),
  );
  return seen;
}

const outcome = (dryRun: boolean, counts: Record<string, number>, warnings: { path: string; message: string }[] = []) =>
  HttpResponse.json({ dryRun, kind: "todoist-csv", counts, warnings }, { status: dryRun ? 200 : 201 });

/** Picks a file in the file dialog (with "All files", so that its type filter lets any file through). */
function choose(name: string, text: string) {
  fireEvent.change(screen.getByLabelText("Import a file"), { target: { files: [new File([text], name)] } });
}

describe("your data", { timeout: 30_000 }, () => {
  it.each([
    ["plan.json", "application/json"],
    ["calendar.ICS", "text/calendar"],
    ["todoist.csv", "text/csv"],
  ])("a %s file goes first as a dry run with its content type, then in once confirmed", async (name, type) => {
    const seen = importService([
      () => outcome(true, { tasks: 3, projects: 1, notes: 0 }, [{ path: "tasks[2]", message: "The date was not readable." }]),
      () => outcome(false, { tasks: 3, projects: 1 }),
    ]);
    const { user } = await openSettingsAs("ada@example.com");
    choose(name, "file contents");

    const preview = await screen.findByRole("list", { name: `${name} would add` });
    expect(within(preview).getAllByRole("listitem").map((item) => item.textContent)).toEqual(["Tasks3", "Projects1"]);
    expect(screen.getByText("The date was not readable.")).toBeInTheDocument();
    expect(seen).toEqual([{ query: "?dryRun=1", type, body: "file contents" }]);

    await user.click(screen.getByRole("button", { name: "Import" }));
    const done = await screen.findByRole("list", { name: "Imported" });
    expect(within(done).getAllByRole("listitem").map((item) => item.textContent)).toEqual(["Tasks3", "Projects1"]);
    expect(seen.map((s) => s.query)).toEqual(["?dryRun=1", ""]);
  });

  it("an export imported before is offered again as a copy, previewed first", async () => {
    const seen = importService([
      () => HttpResponse.json({ error: "This export is already in your account.", field: "copy" }, { status: 409 }),
      () => outcome(true, { roles: 2 }),
      () => outcome(false, { roles: 2 }),
    ]);
    const { user } = await openSettingsAs("ada@example.com");
    choose("orbela-2026-03-01.json", "{}");

    expect(await screen.findByText("This export is already in your account.")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Import as a copy" }));
    await screen.findByRole("list", { name: "orbela-2026-03-01.json would add" });
    await user.click(screen.getByRole("button", { name: "Import as a copy" }));
    await screen.findByRole("list", { name: "Imported" });
    expect(seen.map((s) => s.query)).toEqual(["?dryRun=1", "?dryRun=1&copy=1", "?copy=1"]);
  });

  it.each([
    ["a refused file shows the service's sentence", "plan.csv", () => HttpResponse.json({ error: "Line 3 has no task name.", field: "tasks[2]" }, { status: 400 }), "Line 3 has no task name.", 1],
    ["a file of another kind is not sent", "notes.txt", () => outcome(true, {}), "Choose a .json, .ics or .csv file.", 0],
    ["a failure without a sentence says nothing was written", "plan.ics", () => new HttpResponse("", { status: 500 }), "The import failed. Nothing was written.", 1],
  ])("%s", async (_, name, answer, shown, requests) => {
    const seen = importService([answer]);
    await openSettingsAs("ada@example.com");
    choose(name, "x");
    expect(await screen.findByRole("alert")).toHaveTextContent(shown);
    expect(seen).toHaveLength(requests);
    expect(screen.queryByRole("button", { name: "Import" })).not.toBeInTheDocument();
  });

  it("shows a progress bar while the file is on its way and the service reads it", async () => {
    let release = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    importService([
      async () => {
        await held;
        return outcome(true, { tasks: 1 });
      },
    ]);
    await openSettingsAs("ada@example.com");
    choose("todoist.csv", "x".repeat(4096));
    expect(await screen.findByRole("progressbar", { name: "Import progress" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Import a file" })).toBeDisabled();
    release();
    await screen.findByRole("list", { name: "todoist.csv would add" });
    expect(screen.queryByRole("progressbar")).not.toBeInTheDocument();
  });

  it.each([
    ["Export everything", "/export", 'attachment; filename="orbela-2026-03-04.json"', "orbela-2026-03-04.json"],
    ["Notes as Markdown", "/export/notes.zip", null, "orbela-notes.zip"],
  ])("%s downloads the file under its name", async (button, path, disposition, saved) => {
    const asked: string[] = [];
    server.use(
      http.get(`${API_BASE_URL}${path}`, ({ request }) => {
        asked.push(request.headers.get("authorization") ?? "");
        return new HttpResponse("{}", { headers: disposition ? { "Content-Disposition": disposition } : {} });
      }),
    );
    const created = vi.fn(() => "blob:export");
    URL.createObjectURL = created;
    URL.revokeObjectURL = vi.fn();
    const names: string[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
      names.push(`${this.download} ${this.href}`);
    });
    const { user } = await openSettingsAs("ada@example.com");
    await user.click(screen.getByRole("button", { name: button }));
    await waitFor(() => expect(names).toEqual([`${saved} blob:export`]));
    expect(asked).toHaveLength(1);
    expect(asked[0]).toMatch(/^Bearer /);
  });

  it("a failed export says so and keeps the buttons", async () => {
    server.use(http.get(`${API_BASE_URL}/export`, () => HttpResponse.json({ error: "The export could not be made." }, { status: 500 })));
    const { user } = await openSettingsAs("ada@example.com");
    await user.click(screen.getByRole("button", { name: "Export everything" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("The export could not be made.");
    expect(screen.getByRole("button", { name: "Export everything" })).toBeEnabled();
  });
});
