import { RouterProvider, createMemoryHistory } from "@tanstack/react-router";
import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterEach, describe, expect, it } from "vitest";
import { resetConnectionStateForTests } from "@/core/api";
import { API_BASE_URL } from "@/core/config";
import { createQueryClient } from "@/core/query-client";
import { createAppRouter } from "@/core/router";
import { server, setupMockServer, tokenExpiringIn } from "@/test/msw";
import type { ApiKey, KeyScope } from "./api";
import { caldavAddress, feedAddress } from "./calendars-addresses";

setupMockServer();

Element.prototype.hasPointerCapture ??= () => false;
Element.prototype.releasePointerCapture ??= () => undefined;
Element.prototype.scrollIntoView ??= () => undefined;

afterEach(() => resetConnectionStateForTests());

const aKey = (id: string, name: string, scope: KeyScope | undefined): Partial<ApiKey> => ({
  id,
  name,
  prefix: `orb_${id}`,
  createdAt: "2026-03-02T09:00:00Z",
  lastUsedAt: null,
  expiresAt: null,
  ...(scope === undefined ? {} : { scope }),
});

const ROLES = [
  { id: "r1", name: "Parent", iconName: "star", color: "#f00", description: null, projects: [] },
  { id: "r/2", name: "Engineer", iconName: "star", color: "#0f0", description: null, projects: [] },
];

/** Answers /tokens from a list kept here; new keys take the scope they were sent with. */
function keysService(initial: Partial<ApiKey>[]) {
  const state = { keys: [...initial], sent: [] as unknown[], deleted: [] as string[] };
  server.use(
    http.get(`${API_BASE_URL}/me/sessions`, () => HttpResponse.json([])),
    http.get(`${API_BASE_URL}/auth/google`, () => HttpResponse.json({ error: "not configured" }, { status: 404 })),
    http.get(`${API_BASE_URL}/roles`, () => HttpResponse.json(ROLES)),
    http.get(`${API_BASE_URL}/tokens`, () => HttpResponse.json(state.keys)),
    http.post(`${API_BASE_URL}/tokens`, async ({ request }) => {
      const body = (await request.json()) as { name: string; scope?: KeyScope };
      state.sent.push(body);
      state.keys.push(aKey(`k${state.keys.length + 1}`, body.name, body.scope ?? "assistant"));
      return HttpResponse.json({ token: "ork_WHOLE/key+1" }, { status: 201 });
    }),
    http.delete(`${API_BASE_URL}/tokens/:id`, ({ params }) => {
      state.deleted.push(String(params.id));
      state.keys = state.keys.filter((key) => key.id !== params.id);
      return new HttpResponse(null, { status: 204 });
    }),
  );
  return state;
}

async function openSettings() {
  localStorage.setItem("auth_token", tokenExpiringIn(3600));
  localStorage.setItem("auth_refresh_token", "refresh");
  localStorage.setItem("auth_username", "ada@example.com");
  localStorage.setItem("auth_onboarded", "1");
  localStorage.setItem("locale", "en");
  const router = createAppRouter(
    { queryClient: createQueryClient(), restored: Promise.resolve() },
    createMemoryHistory({ initialEntries: ["/settings"] }),
  );
  render(<RouterProvider router={router} />);
  await screen.findByRole("main", {}, { timeout: 10_000 });
  return userEvent.setup();
}

const section = (name: string) => screen.getByRole("region", { name });
const rowNames = (list: HTMLElement) => within(list).getAllByRole("listitem").map((row) => within(row).getByTitle(/./).textContent);

/** The labelled copy blocks of a dialog: each label with the text it copies. */
const copyBlocks = (dialog: HTMLElement) =>
  within(dialog)
    .getAllByRole("group")
    .map((group) => [group.getAttribute("aria-labelledby") && document.getElementById(group.getAttribute("aria-labelledby")!)?.textContent, group.querySelector("pre")?.textContent]);

describe("calendars settings", { timeout: 30_000 }, () => {
  it("each section lists only its own keys; keys listed without a scope are assistant keys", async () => {
    keysService([aKey("a1", "Claude", "assistant"), aKey("c1", "Phone", "calendar"), aKey("o1", "Old", undefined), aKey("c2", "Laptop", "calendar")]);
    await openSettings();
    const calendarList = await within(section("Calendars")).findByRole("list", { name: "Calendar keys" });
    expect(rowNames(calendarList)).toEqual(["Phone", "Laptop"]);
    expect(rowNames(within(section("AI assistants")).getByRole("list"))).toEqual(["Claude", "Old"]);
  });

  it("a new calendar key is sent with its scope and shows once the addresses, the user name, the key and the feeds", async () => {
    const service = keysService([]);
    const user = await openSettings();
    const opener = within(section("Calendars")).getByRole("button", { name: "New calendar key" });
    await user.click(opener);
    const form = screen.getByRole("dialog", { name: "New calendar key" });
    const field = within(form).getByRole("textbox", { name: "New calendar key" });
    expect(field).toHaveFocus();
    await user.type(field, "   ");
    expect(within(form).getByRole("button", { name: "Create" })).toBeDisabled();
    await user.type(field, " Thunderbird {Enter}");

    const ready = await screen.findByRole("dialog", { name: "Your calendar key" });
    expect(service.sent).toEqual([{ name: "Thunderbird", scope: "calendar" }]);
    const origin = window.location.origin;
    await waitFor(() => expect(within(ready).getAllByRole("group")).toHaveLength(6));
    expect(copyBlocks(ready)).toEqual([
      ["CalDAV address", caldavAddress(API_BASE_URL, origin)],
      ["User name", "ada@example.com"],
      ["Password: the key", "ork_WHOLE/key+1"],
      ["All roles", `${API_BASE_URL}/feeds/ork_WHOLE%2Fkey%2B1.ics`],
      ["Role: Parent", `${API_BASE_URL}/feeds/ork_WHOLE%2Fkey%2B1.ics?role=r1`],
      ["Role: Engineer", feedAddress(API_BASE_URL, origin, "ork_WHOLE/key+1", "r/2")],
    ]);
    expect(caldavAddress(API_BASE_URL, origin)).toBe(`${new URL(API_BASE_URL).origin}/dav/`);

    await user.click(within(ready).getByRole("button", { name: "Close" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(opener).toHaveFocus();
    const calendarList = await within(section("Calendars")).findByRole("list", { name: "Calendar keys" });
    expect(rowNames(calendarList)).toEqual(["Thunderbird"]);
    expect(within(section("AI assistants")).queryByRole("list")).toBeNull();

    await user.click(opener);
    const again = screen.getByRole("dialog", { name: "New calendar key" });
    expect(within(again).getByRole("textbox", { name: "New calendar key" })).toHaveValue("");
    expect(screen.queryByText("ork_WHOLE/key+1")).toBeNull();
  });

  it("the set-up steps cover each app, reached by keyboard, without any key in them", async () => {
    keysService([]);
    const user = await openSettings();
    await user.click(within(section("Calendars")).getByRole("button", { name: "How to set up" }));
    const dialog = screen.getByRole("dialog", { name: "How to set up" });
    expect(copyBlocks(dialog)).toEqual([
      ["CalDAV address", caldavAddress(API_BASE_URL, window.location.origin)],
      ["User name", "ada@example.com"],
    ]);
    const tabs = within(dialog).getAllByRole("tab");
    expect(tabs.map((tab) => tab.textContent)).toEqual(["Thunderbird", "GNOME / Evolution", "DAVx⁵", "Apple Calendar"]);
    const firstSteps: string[] = [];
    tabs[0].focus();
    for (const tab of tabs) {
      expect(tab).toHaveFocus();
      expect(tab).toHaveAttribute("aria-selected", "true");
      const steps = within(within(dialog).getByRole("tabpanel")).getAllByRole("listitem");
      expect(steps).toHaveLength(3);
      firstSteps.push(steps[0].textContent ?? "");
      await user.keyboard("{ArrowRight}");
    }
    expect(firstSteps.map((step) => step.split(" ").slice(0, 2).join(" "))).toEqual(["In the", "In Evolution", "In DAVx⁵", "On a"]);
    await user.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });

  it("revoking asks with the key's name and sends the delete of that key", async () => {
    const service = keysService([aKey("c1", "Phone", "calendar"), aKey("c2", "Laptop", "calendar")]);
    const user = await openSettings();
    const list = await within(section("Calendars")).findByRole("list", { name: "Calendar keys" });
    await user.click(within(within(list).getAllByRole("listitem")[1]).getByRole("button", { name: "Revoke" }));
    const confirm = screen.getByRole("alertdialog", { name: "Revoke" });
    expect(confirm).toHaveTextContent('Revoke "Laptop"? The calendar apps using it stop syncing immediately');
    await user.click(within(confirm).getByRole("button", { name: "Revoke" }));
    await waitFor(() => expect(rowNames(list)).toEqual(["Phone"]));
    expect(service.deleted).toEqual(["c2"]);
  });
});
