// Test harness: the real route table and shell around a roles screen, signed in, in English.
import { RouterProvider, createMemoryHistory } from "@tanstack/react-router";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { createQueryClient } from "@/core/query-client";
import { createAppRouter } from "@/core/router";
import { tokenExpiringIn } from "@/test/msw";

export async function openScreen(path: string) {
  localStorage.setItem("auth_token", tokenExpiringIn(3600));
  localStorage.setItem("auth_refresh_token", "refresh");
  localStorage.setItem("auth_username", "ada@example.com");
  localStorage.setItem("auth_onboarded", "1");
  localStorage.setItem("locale", "en");
  const queryClient = createQueryClient();
  const router = createAppRouter({ queryClient, restored: Promise.resolve() }, createMemoryHistory({ initialEntries: [path] }));
  render(<RouterProvider router={router} />);
  // The first screen of a test file loads its modules on the way: give it time.
  await screen.findByRole("button", { name: "Toggle Sidebar" }, { timeout: 10_000 });
  await screen.findByRole("main", {}, { timeout: 10_000 });
  return { router, queryClient, user: userEvent.setup() };
}

/** The header bar, where a screen puts its title and buttons. */
export function headerBar(): HTMLElement {
  return screen.getByRole("button", { name: "Toggle Sidebar" }).closest("header") as HTMLElement;
}
