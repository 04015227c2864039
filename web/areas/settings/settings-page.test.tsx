import { RouterProvider, createMemoryHistory } from "@tanstack/react-router";
import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterEach, describe, expect, it, vi } from "vitest";
import { resetConnectionStateForTests } from "@/core/api";
import { API_BASE_URL } from "@/core/config";
import { setOnline } from "@/core/online";
import { createQueryClient } from "@/core/query-client";
import { createAppRouter } from "@/core/router";
import { server, setupMockServer, tokenExpiringIn } from "@/test/msw";
import type { ApiKey } from "./api";

setupMockServer();

// What the select's pop-up asks of the page and jsdom lacks.
Element.prototype.hasPointerCapture ??= () => false;
Element.prototype.releasePointerCapture ??= () => undefined;
Element.prototype.scrollIntoView ??= () => undefined;

afterEach(() => {
  resetConnectionStateForTests();
  setOnline(true);
});

const aKey = (id: string, overrides: Partial<ApiKey> = {}): ApiKey => ({
  id,
  name: `Key ${id}`,
  prefix: "orb_abcd",
  createdAt: "2026-03-02T09:00:00Z",
  lastUsedAt: null,
  expiresAt: null,
  scope: "assistant",
  ...overrides,
});

/** Answers /tokens from a list; `create` decides the answer to a new key. */
function tokensService(initial: ApiKey[], create: (name: string) => Response) {
  const state = { keys: [...initial], seen: [] as string[], release: () => {} };
  const held = new Promise<void>((resolve) => (state.release = resolve));
  server.use(
    http.get(`${API_BASE_URL}/me/sessions`, () => HttpResponse.json([])),
    http.get(`${API_BASE_URL}/tokens`, () => HttpResponse.json(state.keys)),
    http.post(`${API_BASE_URL}/tokens`, async ({ request }) => {
      const { name } = (await request.json()) as { name: string };
      state.seen.push(`POST ${name}`);
      const answer = create(name);
      if (answer.ok) state.keys.push(aKey(`k${state.keys.length + 1}`, { name }));
      return answer;
    }),
    http.delete(`${API_BASE_URL}/tokens/:id`, async ({ params }) => {
      state.seen.push(`DELETE ${String(params.id)}`);
      await held;
      state.keys = state.keys.filter((key) => key.id !== params.id);
      return new HttpResponse(null, { status: 204 });
    }),
  );
  return state;
}

async function openSettings() {
  server.use(http.get(`${API_BASE_URL}/auth/google`, () => HttpResponse.json({ error: "not configured" }, { status: 404 })));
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

describe("settings screen", { timeout: 30_000 }, () => {
  it("lists each key with its prefix, dates and use; a key never used says so, an unreadable date is left out", async () => {
    tokensService(
      [
        aKey("k1", { name: "Laptop", prefix: "orb_Zx9", lastUsedAt: "2026-04-10T08:00:00Z" }),
        aKey("k2", { name: "Desktop" }),
        aKey("k3", { name: "Garbled", createdAt: "soon", lastUsedAt: "later" }),
      ],
      () => new Response(null, { status: 500 }),
    );
    await openSettings();
    const rows = await within(screen.getByRole("main")).findAllByRole("listitem");
    expect(rows.map((row) => row.textContent)).toEqual([
      "Laptoporb_Zx9… · created Mar 2, 2026 · last used Apr 10, 2026",
      "Desktoporb_abcd… · created Mar 2, 2026 · never used",
      "Garbledorb_abcd…",
    ]);
    expect(document.title).toBe("Settings — Orbela");
  });

  it("a refused key leaves the form with the service's message under the name", async () => {
    const service = tokensService([], () => HttpResponse.json({ error: "name must be at most 80 characters." }, { status: 400 }));
    const user = await openSettings();
    await user.click(await screen.findByRole("button", { name: "New key" }));
    const dialog = screen.getByRole("dialog", { name: "New key" });
    const field = within(dialog).getByRole("textbox", { name: "New key" });
    expect(field).toHaveFocus();
    expect(field).toHaveAttribute("maxLength", "80");
    await user.type(field, "  Work laptop {Enter}");
    expect(await within(dialog).findByText("name must be at most 80 characters.")).toBeInTheDocument();
    expect(field).toHaveValue("  Work laptop ");
    expect(within(dialog).getByRole("button", { name: "Create" })).toBeEnabled();
    expect(service.seen).toEqual(["POST Work laptop"]);
  });

  it("the revoke confirmation closes at once and the row goes when the service has answered", async () => {
    const service = tokensService([aKey("k1", { name: "Laptop" })], () => new Response(null, { status: 500 }));
    const user = await openSettings();
    const main = screen.getByRole("main");
    const row = await within(main).findByRole("listitem");
    await user.click(within(row).getByRole("button", { name: "Revoke" }));
    const confirm = screen.getByRole("alertdialog", { name: "Revoke" });
    expect(confirm).toHaveTextContent('Revoke "Laptop"? The assistant holding it loses access immediately.');
    await user.click(within(confirm).getByRole("button", { name: "Revoke" }));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    await waitFor(() => expect(service.seen).toEqual(["DELETE k1"]));
    expect(within(main).getByRole("listitem")).toBeInTheDocument();
    service.release();
    await waitFor(() => expect(within(main).queryByRole("listitem")).toBeNull());
  });

  it("a new key can be given 30, 90 or 365 days, and the list shows when it expires", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2026-03-04T10:00:00Z"));
    try {
      const sent: unknown[] = [];
      const service = tokensService([aKey("k1", { name: "Old", expiresAt: "2026-03-01T00:00:00Z" })], () =>
        HttpResponse.json({ token: "orb_whole" }, { status: 201 }),
      );
      server.use(
        http.post(`${API_BASE_URL}/tokens`, async ({ request }) => {
          const body = (await request.json()) as { name: string; expiresAt?: string };
          sent.push(body);
          service.keys.push(aKey("k2", { name: body.name, expiresAt: body.expiresAt ?? null }));
          return HttpResponse.json({ token: "orb_whole" }, { status: 201 });
        }),
      );
      const user = await openSettings();
      const dialogOpener = await screen.findByRole("button", { name: "New key" });
      await user.click(dialogOpener);
      const dialog = screen.getByRole("dialog", { name: "New key" });
      await user.type(within(dialog).getByRole("textbox", { name: "New key" }), "Codex");
      const expiry = within(dialog).getByRole("combobox", { name: "Expires" });
      expect(expiry).toHaveTextContent("Never");
      await user.click(expiry);
      expect(screen.getAllByRole("option").map((option) => option.textContent)).toEqual([
        "Never",
        "In 30 days",
        "In 90 days",
        "In 365 days",
      ]);
      await user.click(screen.getByRole("option", { name: "In 90 days" }));
      await user.click(within(dialog).getByRole("button", { name: "Create" }));
      await within(screen.getByRole("dialog")).findByText("orb_whole", {}, { timeout: 5_000 });
      expect(sent).toEqual([{ name: "Codex", expiresAt: "2026-06-02T10:00:00.000Z" }]);
      await user.click(screen.getByRole("button", { name: "Close" }));

      const main = screen.getByRole("main");
      await waitFor(() => expect(within(main).getAllByRole("listitem")).toHaveLength(2));
      const rows = within(main).getAllByRole("listitem");
      expect(rows[0]).toHaveTextContent("· never used · expired");
      expect(rows[1]).toHaveTextContent("· never used · expires Jun 2, 2026");
    } finally {
      vi.useRealTimers();
    }
  });

  it("lists the signed-in devices; one signs out alone, and everywhere signs out here too", async () => {
    tokensService([], () => new Response(null, { status: 500 }));
    const seen: string[] = [];
    let devices = [
      { id: "1", createdAt: "2026-03-01T08:00:00Z", renewedAt: "2026-03-04T09:00:00Z", current: true,
        userAgent: "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36" },
      { id: "2", createdAt: "2026-02-20T08:00:00Z", renewedAt: "2026-03-03T09:00:00Z", current: false,
        userAgent: "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 Version/17.0 Mobile/15E148 Safari/604.1" },
      { id: "3", createdAt: "2026-02-21T08:00:00Z", renewedAt: "2026-02-21T08:00:00Z", current: false, userAgent: "" },
    ];
    server.use(
      http.get(`${API_BASE_URL}/me/sessions`, () => HttpResponse.json(devices)),
      http.delete(`${API_BASE_URL}/me/sessions/:id`, ({ params }) => {
        seen.push(`DELETE ${String(params.id)}`);
        devices = devices.filter((device) => device.id !== params.id);
        return new HttpResponse(null, { status: 204 });
      }),
      http.get(`${API_BASE_URL}/auth/google`, () => HttpResponse.json({ error: "Not configured." }, { status: 404 })),
      http.post(`${API_BASE_URL}/auth/logout`, async ({ request }) => {
        seen.push(`LOGOUT ${JSON.stringify(await request.json())}`);
        return new HttpResponse(null, { status: 204 });
      }),
    );
    const user = await openSettings();
    const list = await screen.findByRole("list", { name: "Signed-in devices" });
    const rows = await within(list).findAllByRole("listitem");
    expect(rows.map((row) => row.textContent)).toEqual([
      "Chrome · LinuxThis devicesigned in Mar 1, 2026 · last active Mar 4, 2026Sign out",
      "Safari · iOSsigned in Feb 20, 2026 · last active Mar 3, 2026Sign out",
      "Unknown devicesigned in Feb 21, 2026 · last active Feb 21, 2026Sign out",
    ]);

    await user.click(within(rows[1]).getByRole("button", { name: "Sign out: Safari · iOS" }));
    await waitFor(() => expect(within(list).getAllByRole("listitem")).toHaveLength(2));
    expect(seen).toEqual(["DELETE 2"]);
    expect(localStorage.getItem("auth_refresh_token")).toBe("refresh");

    await user.click(screen.getByRole("button", { name: "Sign out everywhere" }));
    await waitFor(() => expect(localStorage.getItem("auth_token")).toBeNull());
    expect(localStorage.getItem("auth_refresh_token")).toBeNull();
    await waitFor(() => expect(seen).toEqual(["DELETE 2", 'LOGOUT {"refreshToken":"refresh","everywhere":true}']));
  });
});
