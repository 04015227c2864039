// Google sign-in from the real desktop window through the system browser: the window opens the service's
// "/app-signin" page with its challenge, the browser half signs in with Google there (Chromium, against the real
// service with a key set this test made, and a stand-in for Google's button script), and the
// "orbela://signed-in?code=…" deep link reaches the running window, which redeems its verifier with that code.
import { createSign, generateKeyPairSync, type KeyObject } from "node:crypto";
import { writeFileSync } from "node:fs";
import { connect } from "node:net";
import { join } from "node:path";
import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, inject, test } from "vitest";
import { launchChromium, newContext } from "../browser/support/browser";
import { startService, type Service } from "../browser/support/service";
import { ensureWebBuild } from "../browser/support/web-build";
import { appMounted, Driver, hostBinary, installUrlRecorder, makeHome, startDisplay, waitFor, type Session } from "./harness";

const TEST_TIMEOUT = 150_000;
const CLIENT_ID = "e2e-desktop.apps.googleusercontent.com";
/** The service address the desktop build talks to: the web build's default unless the build was made for another. */
const API_BASE_URL = process.env.ORBELA_DESKTOP_API_BASE_URL ?? "http://127.0.0.1:8080/api";

let display: Awaited<ReturnType<typeof startDisplay>>;
let home: ReturnType<typeof makeHome>;
let driver: Driver;
let opened: () => string[];
let service: Service;
let browser: Browser;
let signingKey: KeyObject;

const b64url = (data: string | Buffer) => Buffer.from(data).toString("base64url");

/** An ID token as Google's button hands it back, signed with the key whose public half the service was given. */
function googleCredential(sub: string, email: string): string {
  const now = Math.floor(Date.now() / 1000);
  const header = { alg: "RS256", kid: "e2e-key", typ: "JWT" };
  const claims = { iss: "https://accounts.google.com", aud: CLIENT_ID, sub, email, email_verified: true, iat: now, exp: now + 3600 };
  const input = `${b64url(JSON.stringify(header))}.${b64url(JSON.stringify(claims))}`;
  return `${input}.${createSign("RSA-SHA256").update(input).sign(signingKey).toString("base64url")}`;
}

/** Google's button script as the browser page uses it: its button hands back `credential` when pressed. */
function googleScriptStandIn(credential: string): string {
  return `window.google = { accounts: { id: {
    initialize(config) { window.__googleConfig = config; },
    renderButton(parent) {
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = "Continue with Google";
      button.onclick = () => window.__googleConfig.callback({ credential: ${JSON.stringify(credential)} });
      parent.replaceChildren(button);
    },
  } } };`;
}

function portInUse(port: number): Promise<boolean> {
  return new Promise((resolve) => {
    const socket = connect({ host: "127.0.0.1", port }, () => {
      socket.destroy();
      resolve(true);
    });
    socket.once("error", () => resolve(false));
  });
}

beforeAll(async () => {
  const api = new URL(API_BASE_URL);
  const port = Number(api.port || 80);
  if (await portInUse(port)) {
    throw new Error(`port ${port} is taken: the desktop build talks to ${API_BASE_URL}, where this test starts the service`);
  }
  const keys = generateKeyPairSync("rsa", { modulusLength: 2048 });
  signingKey = keys.privateKey;
  home = makeHome();
  const jwks = join(home.root, "jwks.json");
  writeFileSync(jwks, JSON.stringify({ keys: [{ ...keys.publicKey.export({ format: "jwk" }), kid: "e2e-key", alg: "RS256", use: "sig" }] }));
  service = await startService({
    port,
    webDir: ensureWebBuild(inject("runDir"), port),
    extraArgs: ["--google-client-id", CLIENT_ID, "--google-jwks", jwks],
  });
  browser = await launchChromium();
  display = await startDisplay();
  opened = installUrlRecorder(home.env, join(home.root, "opened-urls.txt"));
  driver = await Driver.start(display.display, home.env);
}, 300_000);

afterAll(async () => {
  await driver?.stop();
  await display?.stop();
  await browser?.close();
  await service?.dispose();
  await home?.remove();
});

describe("desktop Google sign-in", () => {
  test("the window's Google button signs in through the browser and the deep link brings the session home", { timeout: TEST_TIMEOUT }, async () => {
    const s = await driver.newSession();
    const context = await newContext(browser);
    try {
      await appMounted(s);
      await s.navigate("app://orbela/signin");
      const googleButton = '[data-testid="google-sign-in"] button';
      await waitFor("the Google button", () => s.execute<boolean>(`return !!document.querySelector(arguments[0])`, googleButton).then((v) => v || undefined));
      expect(await s.execute(`return document.querySelector(arguments[0]).textContent`, googleButton)).toBe("Sign in with Google");
      await s.click(googleButton);

      // The host hands the browser page to the system's browser: here, the recorder.
      const pageUrl = await waitFor("the browser page to be opened", () => opened().find((url) => url.includes("/app-signin")));
      const url = new URL(pageUrl);
      expect(url.origin).toBe(service.origin);
      expect([...url.searchParams.keys()]).toEqual(["challenge"]);
      expect(url.searchParams.get("challenge")).toMatch(/^[\w-]{43}$/);
      expect(await s.execute(`return document.querySelector(arguments[0]).textContent`, googleButton)).toBe("Continue in your browser…");

      // The browser half, in Chromium.
      const email = `desktop-${process.pid}@example.com`;
      const page = await context.newPage();
      await page.route("https://accounts.google.com/gsi/client**", (route) =>
        route.fulfill({ contentType: "text/javascript", body: googleScriptStandIn(googleCredential(`sub-${process.pid}`, email)) }),
      );
      const recorded = page.waitForResponse((r) => r.url() === `${service.api}/auth/google/app`);
      await page.goto(pageUrl);
      await page.getByRole("heading", { name: "Sign in to the Orbela app" }).waitFor();
      // The page names the sign-in it completes, as the waiting window does.
      const label = url.searchParams.get("challenge")!.slice(0, 8);
      expect(await page.getByText(/This signs in the Orbela desktop app on this computer/).textContent()).toContain(label);
      const waiting = await s.execute<string>(`return document.querySelector('[data-testid="google-sign-in"]').textContent`);
      expect(waiting).toContain(label);
      await page.getByRole("button", { name: "Continue with Google" }).click();
      expect((await recorded).status()).toBe(200);
      await page.getByRole("heading", { name: "You're signed in" }).waitFor();
      const link = await page.getByRole("link", { name: "Open Orbela" }).getAttribute("href");
      expect(link).toMatch(/^orbela:\/\/signed-in\?code=[A-Z2-9]{8}$/);

      // The system hands the page's "orbela://signed-in?code=…" to the application, as a second start with the URL.
      const second = await driver.launch([link!]);
      expect(second.code).toBe(0);

      // A new Google account: signed in, and on to the first-run screen.
      const [path, username, token] = await waitFor("the window to be signed in", () =>
        s
          .execute<[string, string | null, string | null]>(`return [location.pathname, localStorage.getItem("auth_username"), localStorage.getItem("auth_token")]`)
          .then((v) => (v[2] && v[0] === "/onboarding" ? v : undefined)),
      );
      expect([path, username]).toEqual(["/onboarding", email]);
      const me = await fetch(`${service.api}/me`, { headers: { Authorization: `Bearer ${token}` } });
      expect(me.status).toBe(200);
      // One sign-in, one browser page.
      expect(opened().filter((u) => u.includes("/app-signin"))).toHaveLength(1);
    } finally {
      await context.close();
      await s.close();
    }
  });
});
