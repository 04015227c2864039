import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterEach, describe, expect, it, vi } from "vitest";
import { server, setupMockServer } from "@/test/msw";
import { API_BASE_URL } from "./config";
import { resetGoogleForTests } from "./google-client";
import { GoogleSignInBlock } from "./google-sign-in";
import { I18nProvider } from "./i18n";
import { ThemeProvider } from "./theme";

setupMockServer();

afterEach(() => {
  resetGoogleForTests();
  delete window.__ORBELA_HOST__;
  document.head.querySelectorAll("script").forEach((script) => script.remove());
});

function block(onDesktopSignIn: (signal: AbortSignal) => Promise<void> = async () => undefined) {
  return (
    <I18nProvider initialLocale="en">
      <ThemeProvider>
        <GoogleSignInBlock text="signin_with" onCredential={() => undefined} onDesktopSignIn={onDesktopSignIn} />
      </ThemeProvider>
    </I18nProvider>
  );
}

describe("Google client identifier", () => {
  it.each([
    { answer: () => HttpResponse.json({ error: "nope" }, { status: 503 }), asks: 2 },
    { answer: () => HttpResponse.json({ clientId: "" }), asks: 2 },
    { answer: () => HttpResponse.json({ clientId: "client-1" }), asks: 1 },
  ])("two blocks shown one after the other ask $asks time(s)", async ({ answer, asks }) => {
    const handler = vi.fn(answer);
    server.use(http.get(`${API_BASE_URL}/auth/google`, handler));
    const first = render(block());
    await waitFor(() => expect(handler).toHaveBeenCalledTimes(1));
    await new Promise((resolve) => setTimeout(resolve, 20));
    first.unmount();
    render(block());
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(handler).toHaveBeenCalledTimes(asks);
  });

  it("loads Google's script in a browser, and hides the block when it fails to load", async () => {
    server.use(http.get(`${API_BASE_URL}/auth/google`, () => HttpResponse.json({ clientId: "client-1" })));
    render(block());
    await screen.findByTestId("google-sign-in");
    const script = document.head.querySelector<HTMLScriptElement>('script[src*="accounts.google.com/gsi/client"]');
    expect(script?.src).toContain("hl=en");
    script!.dispatchEvent(new Event("error"));
    await waitFor(() => expect(screen.queryByTestId("google-sign-in")).not.toBeInTheDocument());
    expect(document.head.querySelector('script[src*="accounts.google.com"]')).toBeNull();
  });
});

describe("desktop Google button", () => {
  it("shows the waiting form while the browser sign-in runs, and Cancel returns it to idle", async () => {
    window.__ORBELA_HOST__ = {};
    server.use(http.get(`${API_BASE_URL}/auth/google`, () => HttpResponse.json({ clientId: "client-1" })));
    let seen: AbortSignal | undefined;
    const run = (signal: AbortSignal) =>
      new Promise<void>((_resolve, reject) => {
        seen = signal;
        signal.addEventListener("abort", () => reject(new DOMException("cancelled", "AbortError")));
      });
    const onDesktop = vi.fn((signal: AbortSignal) => run(signal).catch(() => undefined));
    const user = userEvent.setup();
    render(block(onDesktop));
    await user.click(await screen.findByRole("button", { name: "Sign in with Google" }));
    expect(screen.getByRole("button", { name: /Continue in your browser/ })).toBeDisabled();
    await user.click(screen.getByRole("button", { name: "Cancel" }));
    expect(seen?.aborted).toBe(true);
    expect(await screen.findByRole("button", { name: "Sign in with Google" })).toBeEnabled();
  });

  it("leaving the screen cancels a running attempt", async () => {
    window.__ORBELA_HOST__ = {};
    server.use(http.get(`${API_BASE_URL}/auth/google`, () => HttpResponse.json({ clientId: "client-1" })));
    let seen: AbortSignal | undefined;
    const user = userEvent.setup();
    const view = render(
      block((signal) => {
        seen = signal;
        return new Promise(() => undefined);
      }),
    );
    await user.click(await screen.findByRole("button", { name: "Sign in with Google" }));
    view.unmount();
    expect(seen?.aborted).toBe(true);
  });
});
