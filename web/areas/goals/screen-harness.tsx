// Test harness: the real route table and shell around the goals screen, signed in, in English, with a
// fixed list of roles.
import { RouterProvider, createMemoryHistory } from "@tanstack/react-router";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { API_BASE_URL } from "@/core/config";
import { createQueryClient } from "@/core/query-client";
import { createAppRouter } from "@/core/router";
import { server, tokenExpiringIn } from "@/test/msw";

export const ROLES = [
  { id: "r1", name: "Health", iconName: "heart", color: "#fecaca", description: null, projects: [] },
  { id: "r2", name: "Work", iconName: "briefcase", color: "#bfdbfe", description: null, projects: [] },
];

export async function openScreen(path: string) {
  localStorage.setItem("auth_token", tokenExpiringIn(3600));
  localStorage.setItem("auth_refresh_token", "refresh");
  localStorage.setItem("auth_username", "ada@example.com");
  localStorage.setItem("auth_onboarded", "1");
  localStorage.setItem("locale", "en");
  server.use(http.get(`${API_BASE_URL}/roles`, () => HttpResponse.json(ROLES)));
  const queryClient = createQueryClient();
  const router = createAppRouter({ queryClient, restored: Promise.resolve() }, createMemoryHistory({ initialEntries: [path] }));
  render(<RouterProvider router={router} />);
  await screen.findByRole("button", { name: "Toggle Sidebar" }, { timeout: 10_000 });
  await screen.findByRole("main", {}, { timeout: 10_000 });
  return { router, queryClient, user: userEvent.setup() };
}

export function headerBar(): HTMLElement {
  return screen.getByRole("button", { name: "Toggle Sidebar" }).closest("header") as HTMLElement;
}
