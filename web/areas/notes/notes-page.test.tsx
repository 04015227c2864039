import { RouterProvider, createMemoryHistory } from "@tanstack/react-router";
import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterEach, describe, expect, it } from "vitest";
import { resetConnectionStateForTests } from "@/core/api";
import { API_BASE_URL } from "@/core/config";
import { setOnline } from "@/core/online";
import { registerWriteDefaults } from "@/core/persisted-writes";
import { createQueryClient } from "@/core/query-client";
import { createAppRouter } from "@/core/router";
import { server, setupMockServer, tokenExpiringIn } from "@/test/msw";
import { registerNoteWrites } from "./api";
import { aNote, fakeNotesService } from "./notes-fixtures";

setupMockServer();

// The rich-text editor asks for layout that jsdom does not implement; every box measures as empty.
for (const proto of [Range.prototype, Element.prototype, Text.prototype] as object[]) {
  const target = proto as { getClientRects?: unknown; getBoundingClientRect?: unknown };
  target.getClientRects ??= () => Object.assign([] as unknown as DOMRectList, { item: () => null });
  target.getBoundingClientRect ??= () => new DOMRect(0, 0, 0, 0);
}
document.elementFromPoint ??= () => null;

const ROLES = [{ id: "r1", name: "Family", iconName: "house", color: "#fecaca", description: null, projects: [] }];
const PROJECTS = [
  { id: "p1", name: "Garden", description: null, roleIds: ["r1"], isPaused: true, startedAt: "2026-01-05", completedAt: null, sortOrder: 0 },
];
const TAGS = [{ id: "t1", name: "Anna", kind: 1, taskCount: 0, noteCount: 1 }];

async function openNotes(storage: Record<string, string> = {}) {
  localStorage.setItem("auth_token", tokenExpiringIn(3600));
  localStorage.setItem("auth_refresh_token", "refresh");
  localStorage.setItem("auth_username", "ada@example.com");
  localStorage.setItem("auth_onboarded", "1");
  localStorage.setItem("locale", "en");
  for (const [key, value] of Object.entries(storage)) localStorage.setItem(key, value);
  server.use(
    http.get(`${API_BASE_URL}/roles`, () => HttpResponse.json(ROLES)),
    http.get(`${API_BASE_URL}/tags`, () => HttpResponse.json(TAGS)),
    http.get(`${API_BASE_URL}/projects`, () => HttpResponse.json(PROJECTS)),
  );
  const queryClient = createQueryClient();
  registerWriteDefaults(queryClient, [registerNoteWrites]);
  const router = createAppRouter({ queryClient, restored: Promise.resolve() }, createMemoryHistory({ initialEntries: ["/notes"] }));
  render(<RouterProvider router={router} />);
  await screen.findByRole("main", {}, { timeout: 40_000 });
  return { queryClient, user: userEvent.setup() };
}

const header = () => screen.getByRole("button", { name: "Toggle Sidebar" }).closest("header") as HTMLElement;
const cardNames = () =>
  within(screen.getByRole("main"))
    .queryAllByRole("button")
    .filter((b) => b.hasAttribute("aria-describedby"))
    .map((b) => b.getAttribute("aria-label"));

afterEach(() => {
  resetConnectionStateForTests();
  setOnline(true);
});

describe("the notes screen", { timeout: 90_000 }, () => {
  it("a new note closed without typing creates nothing; with a tag chosen first, typing creates it with the tag", async () => {
    const service = fakeNotesService();
    const { user } = await openNotes();
    await user.click(await screen.findByRole("button", { name: "New note" }, { timeout: 10_000 }));
    await screen.findByRole("textbox", { name: "Write a note..." }, { timeout: 20_000 });
    await user.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(service.requests()).toEqual([]);

    await user.click(screen.getByRole("button", { name: "New note" }));
    const dialog = await screen.findByRole("dialog", { name: "Notes" });
    await user.click(within(dialog).getByRole("button", { name: "Add tag" }));
    await user.click(await screen.findByRole("button", { name: /Anna/ }));
    expect(service.requests()).toEqual([]);
    // Leaving the empty editor for the tag picker turned it back to display: edit again.
    await user.click(within(dialog).getByRole("button", { name: "Edit" }));
    await within(dialog).findByRole("textbox", { name: "Write a note..." }, { timeout: 20_000 });
    await user.keyboard("  Call Anna  {Control>}{Enter}{/Control}");
    await waitFor(() => expect(service.requests()).toEqual(["POST " + service.notes()[0]?.id]));
    expect(service.notes()).toMatchObject([{ text: "Call Anna", tagIds: ["t1"], lifeRoleId: null, projectId: null, sortOrder: 0 }]);
  });

  it("text typed and left without saving is stored, trimmed, when the dialog closes", async () => {
    const service = fakeNotesService([aNote("n1", { text: "Old" })]);
    const { user } = await openNotes();
    await waitFor(() => expect(cardNames()).toEqual(["Old"]), { timeout: 10_000 });
    await user.click(screen.getByRole("button", { name: "Old" }));
    const dialog = await screen.findByRole("dialog", { name: "Notes" });
    await user.click(within(dialog).getByRole("button", { name: "Edit" }));
    // The editor opens with the cursor at the end of the text.
    await within(dialog).findByRole("textbox", { name: "Write a note..." }, { timeout: 20_000 });
    await user.keyboard(" and new  ");
    await user.keyboard("{Escape}");
    await waitFor(() => expect(service.requests()).toEqual(["PUT n1 Old and new"]));
    await waitFor(() => expect(cardNames()).toEqual(["Old and new"]));
  });

  it("narrows by the remembered scope, marks search hits, and shows the offline mark while the service is away", async () => {
    fakeNotesService([
      aNote("a", { text: "Mum said: ask mum", lifeRoleId: "r1" }),
      aNote("b", { text: "Quote of the day", projectId: "p1" }),
      aNote("c", { text: "A quote: **less is more**\n\n- [ ] ask about it", lifeRoleId: "r1", tagIds: ["t1"] }),
    ]);
    await openNotes({ notes_filter_scope: JSON.stringify({ type: "role", roleId: "r1" }) });
    await waitFor(() => expect(cardNames()).toEqual(["Mum said: ask mum", "A quote: less is more ask about it"]), { timeout: 10_000 });
    const user = userEvent.setup();
    await user.type(screen.getByRole("searchbox", { name: "Search notes..." }), "MU");
    await waitFor(() => expect(screen.getByRole("main").querySelectorAll("mark")).toHaveLength(2));

    expect(within(header()).queryByText("Offline")).toBeNull();
    act(() => setOnline(false));
    expect(within(header()).getByRole("button", { name: /^Offline:/ })).toBeInTheDocument();
  });
});
