import { RouterProvider, createMemoryHistory } from "@tanstack/react-router";
import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterEach, describe, expect, it } from "vitest";
import { resetConnectionStateForTests } from "@/core/api";
import { API_BASE_URL } from "@/core/config";
import { setOnline } from "@/core/online";
import { createQueryClient } from "@/core/query-client";
import { createAppRouter } from "@/core/router";
import { server, setupMockServer, tokenExpiringIn } from "@/test/msw";
import type { ApiKey } from "./api";

setupMockServer();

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
  ...overrides,
});

/** Answers /tokens from a list; `create` decides the answer to a new key. */
function tokensService(initial: ApiKey[], create: (name: string) => Response) {
  const state = { keys: [...initial], seen: [] as string[], release: () => {} };
  const held = new Promise<void>((resolve) => (state.release = resolve));
  server.use(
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
});
