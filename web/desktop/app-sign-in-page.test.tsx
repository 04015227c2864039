import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterEach, describe, expect, it, vi } from "vitest";
import { server, setupMockServer } from "@/test/msw";
import { API_BASE_URL } from "@/core/config";
import { resetGoogleForTests } from "@/core/google-client";
import { ThemeProvider } from "@/core/theme";
import { AppSignInPage } from "./app-sign-in-page";

setupMockServer();

afterEach(() => {
  resetGoogleForTests();
  delete window.google;
  document.head.querySelectorAll("script").forEach((script) => script.remove());
});

/** Google's script as the page sees it: its button is a plain button that hands back `credential` when pressed. */
function googleLoads(credential = "id-token-1") {
  const rendered: unknown[] = [];
  window.google = {
    accounts: {
      id: {
        initialize: (config) => {
          window.google!.accounts!.id!.renderButton = (parent, options) => {
            rendered.push(options);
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
  return rendered;
}

async function scriptSettles(event: "load" | "error") {
  const script = await waitFor(() => {
    const found = document.head.querySelector<HTMLScriptElement>('script[src*="accounts.google.com/gsi/client"]');
    expect(found).not.toBeNull();
    return found!;
  });
  script.dispatchEvent(new Event(event));
}

function page(challenge: string, openApp = vi.fn()) {
  render(
    <ThemeProvider>
      <AppSignInPage challenge={challenge} openApp={openApp} />
    </ThemeProvider>,
  );
  return openApp;
}

const clientId = () => http.get(`${API_BASE_URL}/auth/google`, () => HttpResponse.json({ clientId: "client-1" }));

describe("the browser page of the desktop sign-in", () => {
  it("without a challenge shows only how to reach it from the app", async () => {
    server.use(clientId());
    page("");
    expect(screen.getByText(/This page signs the Orbela app in\. Open it from the app/)).toBeInTheDocument();
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(screen.queryByRole("heading")).not.toBeInTheDocument();
    expect(document.head.querySelector("script")).toBeNull();
  });

  it("names the desktop sign-in, records it under the challenge, then hands the one-time code to the app", async () => {
    let body: unknown;
    server.use(
      clientId(),
      http.post(`${API_BASE_URL}/auth/google/app`, async ({ request }) => {
        body = await request.json();
        return HttpResponse.json({ code: "ABCD2345" });
      }),
    );
    const rendered = googleLoads("id-token-7");
    const openApp = page("challenge-abcdefghijklmnopqrstuvwxyz0123456789ABCDE");
    expect(screen.getByRole("heading", { name: "Sign in to the Orbela app" })).toBeInTheDocument();
    expect(screen.getByText(/This signs in the Orbela desktop app on this computer/)).toHaveTextContent("sign-in challeng");
    expect(screen.getByRole("status")).toBeInTheDocument();
    await scriptSettles("load");
    await userEvent.click(await screen.findByRole("button", { name: "Continue with Google" }));
    expect(await screen.findByRole("heading", { name: "You're signed in" })).toBeInTheDocument();
    expect(body).toEqual({ credential: "id-token-7", challenge: "challenge-abcdefghijklmnopqrstuvwxyz0123456789ABCDE" });
    expect(rendered).toEqual([expect.objectContaining({ text: "continue_with", locale: "en" })]);
    expect(openApp).toHaveBeenCalledWith("orbela://signed-in?code=ABCD2345");
    expect(screen.getByLabelText("Sign-in code")).toHaveTextContent("ABCD-2345");
    expect(screen.getByRole("link", { name: "Open Orbela" })).toHaveAttribute("href", "orbela://signed-in?code=ABCD2345");
  });

  it("offers to let Google replace the password of an account with the same address", async () => {
    const bodies: unknown[] = [];
    server.use(
      clientId(),
      http.post(`${API_BASE_URL}/auth/google/app`, async ({ request }) => {
        const body = (await request.json()) as { replacePassword?: boolean };
        bodies.push(body);
        if (body.replacePassword) return HttpResponse.json({ code: "ABCD2345" });
        return HttpResponse.json({ error: "This email already has an account with a password.", field: "replacePassword" }, { status: 409 });
      }),
    );
    googleLoads("id-token-8");
    const openApp = page("challenge-abc");
    await scriptSettles("load");
    await userEvent.click(await screen.findByRole("button", { name: "Continue with Google" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("This email already has an account with a password.");
    expect(openApp).not.toHaveBeenCalled();
    await userEvent.click(screen.getByRole("button", { name: "Continue with Google and remove the password" }));
    expect(await screen.findByRole("heading", { name: "You're signed in" })).toBeInTheDocument();
    expect(bodies).toEqual([
      { credential: "id-token-8", challenge: "challenge-abc" },
      { credential: "id-token-8", challenge: "challenge-abc", replacePassword: true },
    ]);
    expect(openApp).toHaveBeenCalledWith("orbela://signed-in?code=ABCD2345");
  });

  it.each([
    ["the service's refusal as it wrote it", () => HttpResponse.text("Challenge already used", { status: 409 }), "Challenge already used"],
    ["the error text of a JSON refusal", () => HttpResponse.json({ error: "Already completed" }, { status: 409 }), "Already completed"],
    ["the fixed line for an empty refusal", () => new HttpResponse("", { status: 401 }), "Google sign-in failed"],
    ["a network failure's message", () => HttpResponse.error(), "Failed to fetch"],
  ])("shows %s and offers the button again", async (_, answer, message) => {
    server.use(clientId(), http.post(`${API_BASE_URL}/auth/google/app`, answer));
    googleLoads();
    const openApp = page("challenge-abc");
    await scriptSettles("load");
    await userEvent.click(await screen.findByRole("button", { name: "Continue with Google" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(message);
    expect(screen.getByRole("button", { name: "Continue with Google" })).toBeInTheDocument();
    expect(openApp).not.toHaveBeenCalled();
  });

  it("says so when the service offers no Google sign-in", async () => {
    server.use(http.get(`${API_BASE_URL}/auth/google`, () => HttpResponse.json({ error: "not configured" }, { status: 404 })));
    page("challenge-abc");
    expect(await screen.findByText("Google sign-in is not available right now.")).toBeInTheDocument();
  });

  it("asks for a reload when Google's script does not load", async () => {
    server.use(clientId());
    page("challenge-abc");
    await scriptSettles("error");
    expect(await screen.findByRole("alert")).toHaveTextContent("Google sign-in did not load. Reload the page.");
  });
});
