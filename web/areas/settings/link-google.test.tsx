import { I18nProvider } from "@/core/i18n";
import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterEach, describe, expect, it } from "vitest";
import { API_BASE_URL } from "@/core/config";
import { resetGoogleForTests } from "@/core/google-client";
import { ThemeProvider } from "@/core/theme";
import { server, setupMockServer, tokenExpiringIn } from "@/test/msw";
import { LinkGoogle } from "./link-google";

setupMockServer();

afterEach(() => {
  resetGoogleForTests();
  delete window.google;
  document.head.querySelectorAll("script").forEach((script) => script.remove());
  localStorage.clear();
});

/** Google's script as the screen sees it: its button hands back `credential` when pressed. */
function googleLoads(credential: string) {
  window.google = {
    accounts: {
      id: {
        initialize: (config) => {
          window.google!.accounts!.id!.renderButton = (parent) => {
            const button = document.createElement("button");
            button.textContent = "Continue with Google";
            button.onclick = () => config.callback({ credential });
            parent.appendChild(button);
          };
        },
        renderButton: () => undefined,
      },
    },
  };
}

async function scriptLoads() {
  const script = await waitFor(() => {
    const found = document.head.querySelector<HTMLScriptElement>('script[src*="accounts.google.com/gsi/client"]');
    expect(found).not.toBeNull();
    return found!;
  });
  script.dispatchEvent(new Event("load"));
}

describe("Link Google", () => {
  it.each([
    ["links the Google account to the signed-in one", () => HttpResponse.json({ username: "rita@example.com", onboardedAt: null }), "Google is linked"],
    [
      "shows the service's refusal",
      () => HttpResponse.json({ error: "This Google account is already linked to another one." }, { status: 409 }),
      "This Google account is already linked to another one.",
    ],
  ])("%s", async (_, answer, shown) => {
    const seen: { auth: string | null; body: unknown }[] = [];
    server.use(
      http.get(`${API_BASE_URL}/auth/google`, () => HttpResponse.json({ clientId: "client-1" })),
      http.post(`${API_BASE_URL}/me/google`, async ({ request }) => {
        seen.push({ auth: request.headers.get("authorization"), body: await request.json() });
        return answer();
      }),
    );
    const token = tokenExpiringIn(3600);
    localStorage.setItem("auth_token", token);
    localStorage.setItem("auth_refresh_token", "refresh");
    googleLoads("id-token-9");
    render(
      <I18nProvider initialLocale="en">
        <ThemeProvider>
          <LinkGoogle />
        </ThemeProvider>
      </I18nProvider>,
    );
    await scriptLoads();
    await userEvent.click(await screen.findByRole("button", { name: "Continue with Google" }));
    expect(await screen.findByText(new RegExp(shown.replace(/[.]/g, "\\.")))).toBeInTheDocument();
    expect(seen).toEqual([{ auth: `Bearer ${token}`, body: { credential: "id-token-9" } }]);
  });

  it("is absent when the service offers no Google sign-in", async () => {
    let asked = false;
    server.use(
      http.get(`${API_BASE_URL}/auth/google`, () => {
        asked = true;
        return HttpResponse.json({ error: "not configured" }, { status: 404 });
      }),
    );
    render(
      <I18nProvider initialLocale="en">
        <ThemeProvider>
          <LinkGoogle />
        </ThemeProvider>
      </I18nProvider>,
    );
    await waitFor(() => expect(asked).toBe(true));
    expect(screen.queryByRole("heading", { name: "Link Google" })).not.toBeInTheDocument();
  });
});
