import { RouterProvider, createMemoryHistory } from "@tanstack/react-router";
import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { server, tokenExpiringIn, setupMockServer } from "@/test/msw";
import { resetConnectionStateForTests } from "./api";
import { API_BASE_URL } from "./config";
import { resetGoogleForTests } from "./google-client";
import { setOnline } from "./online";
import { createQueryClient } from "./query-client";
import { createAppRouter } from "./router";

setupMockServer();

beforeEach(() => {
  server.use(http.get(`${API_BASE_URL}/auth/google`, () => HttpResponse.json({ error: "not configured" }, { status: 404 })));
});

afterEach(() => {
  resetGoogleForTests();
  resetConnectionStateForTests();
  setOnline(true);
  delete window.__ORBELA_HOST__;
});

async function open(path: string) {
  const router = createAppRouter(
    { queryClient: createQueryClient(), restored: Promise.resolve() },
    createMemoryHistory({ initialEntries: [path] }),
  );
  render(<RouterProvider router={router} />);
  await screen.findByRole("heading", { level: 1 });
  return router;
}

const session = (onboardedAt: string | null) => ({
  token: tokenExpiringIn(900),
  refreshToken: "refresh-1",
  username: "server@example.com",
  onboardedAt,
});

describe("sign-up screen", () => {
  it("shows every rule that fails at once, and each edit clears its own message", async () => {
    const user = userEvent.setup();
    await open("/signup");
    expect(screen.getByText("Minimum 8 characters.")).toBeInTheDocument();
    await user.type(screen.getByLabelText("Email"), "ada@example.c");
    await user.type(screen.getByLabelText("Password"), "1234567");
    await user.click(screen.getByRole("button", { name: "Sign up" }));

    expect(screen.getByText("Enter a valid email address.")).toBeInTheDocument();
    expect(screen.getByText("Password must be at least 8 characters.")).toBeInTheDocument();
    expect(screen.queryByText("Minimum 8 characters.")).not.toBeInTheDocument();
    expect(screen.getByText("Please accept the Terms & Conditions to continue.")).toBeInTheDocument();
    expect(screen.getByLabelText("Email")).toHaveAttribute("aria-invalid", "true");

    await user.type(screen.getByLabelText("Email"), "o");
    expect(screen.queryByText("Enter a valid email address.")).not.toBeInTheDocument();
    expect(screen.getByText("Password must be at least 8 characters.")).toBeInTheDocument();
    await user.click(screen.getByRole("checkbox", { name: "I agree to the Terms & Conditions" }));
    expect(screen.queryByText("Please accept the Terms & Conditions to continue.")).not.toBeInTheDocument();
    expect(screen.getByText("Password must be at least 8 characters.")).toBeInTheDocument();
  });

  it("creates the account with the trimmed address and goes on to onboarding", async () => {
    let body: unknown;
    server.use(
      http.post(`${API_BASE_URL}/auth/register`, async ({ request }) => {
        body = await request.json();
        return HttpResponse.json(session(null), { status: 201 });
      }),
    );
    const user = userEvent.setup();
    const router = await open("/signup");
    await user.type(screen.getByLabelText("Email"), "  new@example.com ");
    await user.type(screen.getByLabelText("Password"), "long enough");
    await user.click(screen.getByRole("checkbox"));
    await user.click(screen.getByRole("button", { name: "Sign up" }));
    await waitFor(() => expect(router.state.location.pathname).toBe("/onboarding"));
    expect(body).toEqual({ username: "new@example.com", password: "long enough" });
    expect(localStorage.getItem("auth_username")).toBe("new@example.com");
    expect(localStorage.getItem("auth_onboarded")).toBe("0");
  });

  it("shows the service's refusal as the general error and keeps what was typed", async () => {
    server.use(http.post(`${API_BASE_URL}/auth/register`, () => HttpResponse.json({ error: "This e-mail is already registered" }, { status: 409 })));
    const user = userEvent.setup();
    await open("/signup");
    await user.type(screen.getByLabelText("Email"), "taken@example.com");
    await user.type(screen.getByLabelText("Password"), "long enough");
    await user.click(screen.getByRole("checkbox"));
    await user.click(screen.getByRole("button", { name: "Sign up" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("This e-mail is already registered");
    expect(screen.getByLabelText("Email")).toHaveValue("taken@example.com");
    expect(screen.getByRole("button", { name: "Sign up" })).toBeEnabled();
  });
});

describe("language", () => {
  it("the sign-up screen, its rule messages and the Google block follow the chosen language", async () => {
    localStorage.setItem("locale", "it");
    window.__ORBELA_HOST__ = {};
    server.use(http.get(`${API_BASE_URL}/auth/google`, () => HttpResponse.json({ clientId: "client-1" })));
    const user = userEvent.setup();
    await open("/signup");
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("Crea un account");
    expect(await screen.findByRole("button", { name: "Registrati con Google" })).toBeInTheDocument();
    expect(screen.getByText("Almeno 8 caratteri.")).toBeInTheDocument();
    await user.type(screen.getByLabelText("Email"), "ada@example.c");
    await user.click(screen.getByRole("button", { name: "Registrati" }));
    expect(screen.getByText("Inserisci un indirizzo email valido.")).toBeInTheDocument();
    expect(screen.getByText("La password deve avere almeno 8 caratteri.")).toBeInTheDocument();
    expect(screen.getByText("Accetta i Termini e condizioni per continuare.")).toBeInTheDocument();
  });

  it("a refusal without words of the service's own is shown in the chosen language, the service's own words as they came", async () => {
    localStorage.setItem("locale", "ru");
    let answer: Response = HttpResponse.text("", { status: 500 });
    server.use(http.post(`${API_BASE_URL}/auth/login`, () => answer));
    const user = userEvent.setup();
    await open("/signin");
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("Вход");
    await user.type(screen.getByLabelText("Пароль"), "pw");
    await user.click(screen.getByRole("button", { name: "Войти" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("Не удалось войти");
    answer = HttpResponse.json({ error: "Wrong e-mail or password" }, { status: 401 });
    await user.click(screen.getByRole("button", { name: "Войти" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("Wrong e-mail or password");
  });
});

describe("sign-in screen", () => {
  it("is busy while signing in, then sends an account that still needs onboarding to onboarding", async () => {
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    server.use(
      http.post(`${API_BASE_URL}/auth/login`, async () => {
        await gate;
        return HttpResponse.json(session(null));
      }),
    );
    const user = userEvent.setup();
    const router = await open("/signin");
    await user.type(screen.getByLabelText("Email"), "ada@example.com");
    await user.type(screen.getByLabelText("Password"), "pw");
    await user.click(screen.getByRole("button", { name: "Sign in" }));
    expect(await screen.findByRole("button", { name: "Signing in..." })).toBeDisabled();
    release();
    await waitFor(() => expect(router.state.location.pathname).toBe("/onboarding"));
  });

  it("shows the service's message when sign-in is refused", async () => {
    server.use(http.post(`${API_BASE_URL}/auth/login`, () => HttpResponse.json({ error: "Wrong e-mail or password" }, { status: 401 })));
    const user = userEvent.setup();
    await open("/signin");
    await user.type(screen.getByLabelText("Email"), "ada@example.com");
    await user.type(screen.getByLabelText("Password"), "wrong");
    await user.click(screen.getByRole("button", { name: "Sign in" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("Wrong e-mail or password");
  });
});

describe("Google block", () => {
  it("is absent while the service offers no Google client", async () => {
    await open("/signin");
    await waitFor(() => expect(screen.getByLabelText("Email")).toBeInTheDocument());
    expect(screen.queryByTestId("google-sign-in")).not.toBeInTheDocument();
  });

  it("in the desktop host, signs in through the system browser and redeems the code typed into the window", async () => {
    const opened: string[] = [];
    window.__ORBELA_HOST__ = {
      invoke: async (command: string, args: Record<string, unknown> = {}) => {
        if (command === "opener.openUrl") opened.push(args.url as string);
        return null;
      },
      register: () => 1,
      unregister: () => undefined,
      deliver: () => undefined,
    };
    server.use(
      http.get(`${API_BASE_URL}/auth/google`, () => HttpResponse.json({ clientId: "client-1" })),
      http.post(`${API_BASE_URL}/auth/app/redeem`, async ({ request }) => {
        const { code } = (await request.json()) as { code: string };
        return code === "ABCD2345" ? HttpResponse.json(session("2024-01-01T00:00:00Z")) : HttpResponse.json({ error: "no" }, { status: 404 });
      }),
    );
    const user = userEvent.setup();
    const router = await open("/signin");
    await user.click(await screen.findByRole("button", { name: "Sign in with Google" }));
    expect(screen.getByRole("button", { name: /Continue in your browser/ })).toBeDisabled();
    const field = await screen.findByLabelText("Code from the browser");
    await user.type(field, "WRONG");
    await user.click(screen.getByRole("button", { name: "Use code" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("That code did not sign you in.");
    await user.clear(field);
    await user.type(field, "ABCD2345");
    await user.click(screen.getByRole("button", { name: "Use code" }));
    await waitFor(() => expect(router.state.location.pathname).toBe("/week"), { timeout: 5_000 });
    expect(opened).toEqual([expect.stringMatching(/^http:\/\/127\.0\.0\.1:8080\/app-signin\?challenge=[\w-]{43}$/)]);
    expect(localStorage.getItem("auth_username")).toBe("server@example.com");
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
  });
});
