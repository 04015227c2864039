import { screen, waitFor, within } from "@testing-library/react";
import { http, HttpResponse } from "msw";
import { afterEach, describe, expect, it } from "vitest";
import { resetConnectionStateForTests } from "@/core/api";
import { API_BASE_URL } from "@/core/config";
import { resetGoogleForTests } from "@/core/google-client";
import { server, setupMockServer } from "@/test/msw";
import { openSettingsAs } from "./account-settings-render";

setupMockServer();

afterEach(() => {
  resetConnectionStateForTests();
  resetGoogleForTests();
  delete window.google;
  document.head.querySelectorAll("script").forEach((script) => script.remove());
  localStorage.clear();
});

/** Answers one endpoint with `answer`, keeping every body it was sent. */
function endpoint(method: "put" | "delete", path: string, answer: () => Response) {
  const bodies: unknown[] = [];
  server.use(
    http[method](`${API_BASE_URL}${path}`, async ({ request }) => {
      bodies.push(await request.json());
      return answer();
    }),
  );
  return bodies;
}

const account = () => screen.getByRole("region", { name: "Account" });

/** The error a screen reader hears with the field labelled `label` ("" when none). */
function errorOf(label: string): string {
  const field = within(account()).getByLabelText(label);
  const id = field.getAttribute("aria-describedby");
  return id ? (document.getElementById(id)?.textContent ?? "") : "";
}

async function fillPassword(user: Awaited<ReturnType<typeof openSettingsAs>>["user"], current: string, next: string, repeat: string) {
  const region = account();
  await user.type(within(region).getByLabelText("Current password"), current);
  await user.type(within(region).getByLabelText("New password"), next);
  await user.type(within(region).getByLabelText("Repeat the new password"), repeat);
  await user.click(within(region).getByRole("button", { name: "Change password" }));
}

describe("account", { timeout: 30_000 }, () => {
  it.each([
    ["a wrong current password", 400, "currentPassword", "The current password is not correct.", "Current password"],
    ["a new password the rule refuses", 400, "newPassword", "Password must be at least 8 characters.", "New password"],
    ["a Google-only account", 409, "currentPassword", "This account signs in with Google and has no password to change.", "Current password"],
  ])("the service's refusal of %s stands at its field, which takes the focus", async (_, status, field, message, label) => {
    const bodies = endpoint("put", "/me/password", () => HttpResponse.json({ error: message, field }, { status }));
    const { user } = await openSettingsAs("ada@example.com");
    await fillPassword(user, "old password", "new password", "new password");
    await waitFor(() => expect(errorOf(label)).toBe(message));
    expect(within(account()).getByLabelText(label)).toHaveFocus();
    expect(within(account()).getByLabelText(label)).toHaveAttribute("aria-invalid", "true");
    expect(bodies).toEqual([{ currentPassword: "old password", newPassword: "new password" }]);
  });

  it("a refusal without a field, such as a pause after many tries, is shown under the form", async () => {
    endpoint("put", "/me/password", () => HttpResponse.json({ error: "Too many password attempts. Try again in 2 seconds." }, { status: 429 }));
    const { user } = await openSettingsAs("ada@example.com");
    await fillPassword(user, "old password", "new password", "new password");
    expect(await within(account()).findByRole("alert")).toHaveTextContent("Too many password attempts. Try again in 2 seconds.");
  });

  it("two different new passwords are caught before anything is sent", async () => {
    const bodies = endpoint("put", "/me/password", () => new HttpResponse(null, { status: 204 }));
    const { user } = await openSettingsAs("ada@example.com");
    await fillPassword(user, "old password", "new password", "new passw0rd");
    expect(errorOf("Repeat the new password")).toBe("The two new passwords differ.");
    expect(bodies).toEqual([]);
  });

  it("a changed password is confirmed and the fields are emptied; this device stays signed in", async () => {
    endpoint("put", "/me/password", () => new HttpResponse(null, { status: 204 }));
    const { user } = await openSettingsAs("ada@example.com");
    await fillPassword(user, "old password", "new password", "new password");
    expect(await within(account()).findByRole("status")).toHaveTextContent("Password changed. Your other devices are signed out.");
    expect(within(account()).getByLabelText("Current password")).toHaveValue("");
    expect(localStorage.getItem("auth_refresh_token")).toBe("refresh");
  });

  it("deletion waits for the address typed again and the password, then ends on the sign-in screen with nothing kept", async () => {
    const bodies = endpoint("delete", "/me", () => new HttpResponse(null, { status: 204 }));
    const { user, queryClient } = await openSettingsAs("Ada@Example.com");
    await user.click(within(account()).getByRole("button", { name: "Delete account" }));
    const dialog = await screen.findByRole("dialog", { name: "Delete your account?" });
    expect(dialog).toHaveTextContent("your assistant keys and the sessions of every device");
    const confirm = within(dialog).getByRole("button", { name: "Delete for good" });

    await user.type(within(dialog).getByLabelText("Type Ada@Example.com to confirm"), "ada@example.co");
    await user.type(within(dialog).getByLabelText("Password"), "my password");
    expect(confirm).toBeDisabled();
    await user.type(within(dialog).getByLabelText("Type Ada@Example.com to confirm"), "m");
    expect(confirm).toBeEnabled();
    await user.click(confirm);

    expect(await screen.findByRole("heading", { name: "Sign in" }, { timeout: 10_000 })).toBeInTheDocument();
    expect(bodies).toEqual([{ password: "my password" }]);
    for (const key of ["auth_token", "auth_refresh_token", "auth_username"]) expect(localStorage.getItem(key), key).toBeNull();
    expect(queryClient.getQueryCache().getAll()).toEqual([]);
  });

  it("a wrong password keeps the dialog open with the service's sentence at the password", async () => {
    endpoint("delete", "/me", () => HttpResponse.json({ error: "The password is not correct.", field: "password" }, { status: 400 }));
    const { user } = await openSettingsAs("ada@example.com");
    await user.click(within(account()).getByRole("button", { name: "Delete account" }));
    const dialog = await screen.findByRole("dialog");
    await user.type(within(dialog).getByLabelText("Type ada@example.com to confirm"), "ada@example.com");
    await user.type(within(dialog).getByLabelText("Password"), "wrong");
    await user.click(within(dialog).getByRole("button", { name: "Delete for good" }));
    const password = within(dialog).getByLabelText("Password");
    await waitFor(() => expect(password).toHaveAccessibleDescription("The password is not correct."));
    expect(localStorage.getItem("auth_token")).not.toBeNull();
  });

  it("an account without a password confirms with a fresh Google sign-in", async () => {
    const bodies = endpoint("delete", "/me", () => new HttpResponse(null, { status: 204 }));
    window.google = {
      accounts: {
        id: {
          initialize: (config) => {
            window.google!.accounts!.id!.renderButton = (parent) => {
              const button = document.createElement("button");
              button.type = "button";
              button.textContent = "Continue with Google";
              button.onclick = () => config.callback({ credential: "fresh-id-token" });
              parent.appendChild(button);
            };
          },
          renderButton: () => undefined,
        },
      },
    };
    const { user } = await openSettingsAs("gina@example.com", { googleClientId: "client-1" });
    await user.click(within(account()).getByRole("button", { name: "Delete account" }));
    const dialog = await screen.findByRole("dialog");
    await user.type(within(dialog).getByLabelText("Type gina@example.com to confirm"), "gina@example.com");
    const script = await waitFor(() => {
      const found = document.head.querySelector<HTMLScriptElement>('script[src*="accounts.google.com/gsi/client"]');
      expect(found).not.toBeNull();
      return found!;
    });
    script.dispatchEvent(new Event("load"));
    await user.click(await within(dialog).findByRole("button", { name: "Continue with Google" }));
    expect(await screen.findByRole("heading", { name: "Sign in" }, { timeout: 10_000 })).toBeInTheDocument();
    expect(bodies).toEqual([{ googleCredential: "fresh-id-token" }]);
  });
});
