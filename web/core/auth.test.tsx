import { QueryClientProvider } from "@tanstack/react-query";
import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { server, tokenExpiringIn, setupMockServer } from "@/test/msw";
import { resetConnectionStateForTests } from "./api";
import { AuthProvider, isTestAccount, needsOnboarding, readErrorMessage, useAuth } from "./auth";
import { API_BASE_URL, TEST_ACCOUNT_NAME } from "./config";
import { setOnline } from "./online";
import { useGoogleTakeOver } from "./google-take-over";
import { I18nProvider } from "./i18n";
import { createQueryClient } from "./query-client";

setupMockServer();

afterEach(() => {
  resetConnectionStateForTests();
  setOnline(true);
});

describe("readErrorMessage", () => {
  it.each([
    ["an object with only detail", JSON.stringify({ detail: "Try later" }), "Try later"],
    ["an empty JSON string", JSON.stringify(""), "Fallback"],
    ["a JSON string", JSON.stringify("Taken"), "Taken"],
    ["plain text", "Service down for maintenance", "Service down for maintenance"],
    ["an empty body", "", "Fallback"],
    ["error before detail and title", JSON.stringify({ title: "T", detail: "D", error: "E" }), "E"],
    ["an empty error falls through to title", JSON.stringify({ error: "", title: "T" }), "T"],
    ["an object without any of them", JSON.stringify({ message: "M" }), "Fallback"],
    ["a JSON number", "42", "Fallback"],
  ])("%s", async (_name, body, expected) => {
    expect(await readErrorMessage(new Response(body, { status: 400 }), "Fallback")).toBe(expected);
  });
});

describe("onboarding and test-account predicates", () => {
  it.each([
    [null, false],
    ["0", true],
    ["1", false],
    ["false", false],
  ])("auth_onboarded %j needs onboarding: %s", (value, expected) => {
    if (value !== null) localStorage.setItem("auth_onboarded", value);
    expect(needsOnboarding()).toBe(expected);
  });

  it("recognises the test account by its trimmed, lower-cased name", () => {
    localStorage.setItem("auth_username", `  ${TEST_ACCOUNT_NAME.toUpperCase()} `);
    expect(isTestAccount()).toBe(true);
    localStorage.setItem("auth_username", "someone@example.com");
    expect(isTestAccount()).toBe(false);
  });
});

function Probe() {
  const { username, token, isLoading } = useAuth();
  return <p data-testid="state">{isLoading ? "loading" : `${username ?? "-"}|${token ?? "-"}`}</p>;
}

function mount() {
  const client = createQueryClient();
  render(
    <QueryClientProvider client={client}>
      <AuthProvider>
        <Probe />
      </AuthProvider>
    </QueryClientProvider>,
  );
  return screen.getByTestId("state");
}

describe("start-up check", () => {
  function storeSessionKeys(token: string) {
    localStorage.setItem("auth_token", token);
    localStorage.setItem("auth_refresh_token", "refresh-1");
    localStorage.setItem("auth_username", "ada@example.com");
    localStorage.setItem("auth_onboarded", "0");
  }

  it("renews a token that expires in 30 seconds before reporting the user as signed in", async () => {
    const fresh = tokenExpiringIn(900);
    server.use(
      http.post(`${API_BASE_URL}/auth/refresh`, () =>
        HttpResponse.json({ token: fresh, refreshToken: "refresh-2", onboardedAt: "2025-01-01T00:00:00Z" }),
      ),
    );
    storeSessionKeys(tokenExpiringIn(30));
    const state = mount();
    expect(state).toHaveTextContent("loading");
    await waitFor(() => expect(state).toHaveTextContent(`ada@example.com|${fresh}`));
    expect(localStorage.getItem("auth_onboarded")).toBe("1");
  });

  it("drops every session key when the renewal is refused", async () => {
    server.use(http.post(`${API_BASE_URL}/auth/refresh`, () => HttpResponse.json({ error: "revoked" }, { status: 401 })));
    storeSessionKeys(tokenExpiringIn(30));
    const state = mount();
    await waitFor(() => expect(state).toHaveTextContent("-|-"));
    for (const key of ["auth_token", "auth_refresh_token", "auth_username", "auth_onboarded"]) {
      expect(localStorage.getItem(key)).toBeNull();
    }
  });

  it("keeps the stored user and the old token when the service cannot be reached", async () => {
    server.use(http.post(`${API_BASE_URL}/auth/refresh`, () => HttpResponse.error()));
    const old = tokenExpiringIn(30);
    storeSessionKeys(old);
    const state = mount();
    await waitFor(() => expect(state).toHaveTextContent(`ada@example.com|${old}`));
    expect(localStorage.getItem("auth_onboarded")).toBe("0");
  });

  it("asks nothing for a token that is still good or when no session is stored", async () => {
    const token = tokenExpiringIn(3600);
    storeSessionKeys(token);
    const state = mount();
    await waitFor(() => expect(state).toHaveTextContent(`ada@example.com|${token}`));
  });
});

describe("sign-in operations", () => {
  function Actions({ run }: { run: (auth: ReturnType<typeof useAuth>) => Promise<void> }) {
    const auth = useAuth();
    return (
      <button
        type="button"
        onClick={() =>
          run(auth).then(
            () => (document.title = "ok"),
            (error: Error) => (document.title = error.message),
          )
        }
      >
        go
      </button>
    );
  }

  function renderActions(run: (auth: ReturnType<typeof useAuth>) => Promise<void>) {
    render(
      <QueryClientProvider client={createQueryClient()}>
        <AuthProvider>
          <Actions run={run} />
        </AuthProvider>
      </QueryClientProvider>,
    );
    screen.getByRole("button").click();
  }

  it("login sends the trimmed e-mail and stores it as the user name", async () => {
    let body: unknown;
    server.use(
      http.post(`${API_BASE_URL}/auth/login`, async ({ request }) => {
        body = await request.json();
        expect(request.headers.has("authorization")).toBe(false);
        expect(request.headers.has("x-client-date")).toBe(false);
        return HttpResponse.json({ token: "t", refreshToken: "r", username: "server-name", onboardedAt: null });
      }),
    );
    renderActions((auth) => auth.login("  ada@example.com ", "secret123"));
    await waitFor(() => expect(document.title).toBe("ok"));
    expect(body).toEqual({ username: "ada@example.com", password: "secret123" });
    expect(localStorage.getItem("auth_username")).toBe("ada@example.com");
  });

  it.each([
    ["login", "/auth/login", HttpResponse.json({ error: "Wrong e-mail or password" }, { status: 401 }), "Wrong e-mail or password"],
    ["register", "/auth/register", new HttpResponse("", { status: 409 }), "Registration failed"],
    ["loginWithGoogle", "/auth/google", HttpResponse.json({}, { status: 400 }), "Google sign-in failed"],
  ] as const)("%s reports the service's message or its fallback", async (operation, path, answer, message) => {
    server.use(http.post(`${API_BASE_URL}${path}`, () => answer));
    renderActions((auth) => (operation === "loginWithGoogle" ? auth.loginWithGoogle("cred") : auth[operation]("a@b.cd", "password1")));
    await waitFor(() => expect(document.title).toBe(message));
    expect(localStorage.getItem("auth_token")).toBeNull();
  });

  it("a Google sign-in that meets a password account offers the take-over, sent only when chosen", async () => {
    const bodies: unknown[] = [];
    server.use(
      http.post(`${API_BASE_URL}/auth/google`, async ({ request }) => {
        const body = (await request.json()) as { replacePassword?: boolean };
        bodies.push(body);
        return body.replacePassword
          ? HttpResponse.json({ token: "t", refreshToken: "r", username: "paul@example.com", onboardedAt: null })
          : HttpResponse.json({ error: "This email already has an account with a password.", field: "replacePassword" }, { status: 409 });
      }),
    );
    function TakeOver() {
      const { loginWithGoogle } = useAuth();
      const [error, setError] = useState("");
      const google = async (run: () => Promise<unknown>) => {
        setError("");
        await run().catch((caught: Error) => setError(caught.message));
      };
      const { signIn, choice } = useGoogleTakeOver(google, loginWithGoogle);
      return (
        <>
          <button onClick={() => void signIn("cred")}>Google</button>
          <p role="alert">{error}</p>
          {choice}
        </>
      );
    }
    render(
      <I18nProvider initialLocale="en">
        <QueryClientProvider client={createQueryClient()}>
          <AuthProvider>
            <TakeOver />
          </AuthProvider>
        </QueryClientProvider>
      </I18nProvider>,
    );
    await userEvent.click(screen.getByRole("button", { name: "Google" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("This email already has an account with a password.");
    expect(localStorage.getItem("auth_token")).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Continue with Google and remove the password" }));
    await waitFor(() => expect(localStorage.getItem("auth_username")).toBe("paul@example.com"));
    expect(bodies).toEqual([{ credential: "cred" }, { credential: "cred", replacePassword: true }]);
    expect(screen.queryByRole("button", { name: /remove the password/ })).not.toBeInTheDocument();
  });

  it("Google sign-in without a user name in the answer stores an empty name", async () => {
    server.use(http.post(`${API_BASE_URL}/auth/google`, () => HttpResponse.json({ token: "t", refreshToken: "r", onboardedAt: null })));
    renderActions((auth) => auth.loginWithGoogle("cred"));
    await waitFor(() => expect(document.title).toBe("ok"));
    expect(localStorage.getItem("auth_username")).toBe("");
  });

  it("logout forgets the session at once and asks the service to end it, without waiting for the answer", async () => {
    localStorage.setItem("auth_token", tokenExpiringIn(3600));
    localStorage.setItem("auth_refresh_token", "refresh-here");
    localStorage.setItem("auth_username", "ada@example.com");
    const sent: unknown[] = [];
    let answer!: () => void;
    const held = new Promise<void>((resolve) => (answer = resolve));
    server.use(
      http.post(`${API_BASE_URL}/auth/logout`, async ({ request }) => {
        sent.push(await request.json());
        await held;
        return new HttpResponse(null, { status: 204 });
      }),
    );
    renderActions(async (auth) => auth.logout());
    await waitFor(() => expect(document.title).toBe("ok"));
    expect(localStorage.getItem("auth_refresh_token")).toBeNull();
    expect(localStorage.getItem("auth_token")).toBeNull();
    await waitFor(() => expect(sent).toEqual([{ refreshToken: "refresh-here" }]));
    answer();
  });
});
