// The settings screen as the app shows it, for the section tests: signed in as `username`, every request the
// screen makes on its own answered, the rest left to the test's handlers.

import { RouterProvider, createMemoryHistory } from "@tanstack/react-router";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { API_BASE_URL } from "@/core/config";
import { createQueryClient } from "@/core/query-client";
import { createAppRouter } from "@/core/router";
import { server, tokenExpiringIn } from "@/test/msw";

export async function openSettingsAs(username: string, options: { googleClientId?: string } = {}) {
  server.use(
    http.get(`${API_BASE_URL}/auth/google`, () =>
      options.googleClientId ? HttpResponse.json({ clientId: options.googleClientId }) : HttpResponse.json({ error: "not configured" }, { status: 404 }),
    ),
    http.get(`${API_BASE_URL}/tokens`, () => HttpResponse.json([])),
    http.get(`${API_BASE_URL}/me/sessions`, () => HttpResponse.json([])),
    http.post(`${API_BASE_URL}/auth/logout`, () => new HttpResponse(null, { status: 204 })),
  );
  localStorage.setItem("auth_token", tokenExpiringIn(3600));
  localStorage.setItem("auth_refresh_token", "refresh");
  localStorage.setItem("auth_username", username);
  localStorage.setItem("auth_onboarded", "1");
  localStorage.setItem("locale", "en");
  const queryClient = createQueryClient();
  const router = createAppRouter({ queryClient, restored: Promise.resolve() }, createMemoryHistory({ initialEntries: ["/settings"] }));
  render(<RouterProvider router={router} />);
  await screen.findByRole("main", {}, { timeout: 10_000 });
  return { user: userEvent.setup(), router, queryClient };
}
