import { createRequire } from "node:module";
import { readFileSync } from "node:fs";
import { chromium, type Browser, type BrowserContext, type BrowserContextOptions, type Page } from "playwright-core";
import type { Account } from "./service";

/** Debian's Chromium, headless, with a fresh profile and no background traffic on the closed network. */
export function launchChromium(): Promise<Browser> {
  return chromium.launch({
    executablePath: process.env.CHROMIUM_BIN ?? "/usr/bin/chromium",
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--no-first-run",
      "--disable-sync",
    ],
  });
}

export async function newContext(browser: Browser, options: BrowserContextOptions = {}): Promise<BrowserContext> {
  return browser.newContext({ viewport: { width: 1280, height: 800 }, locale: "en-US", ...options });
}

/** Local-storage keys of a signed-in session, written before any page script runs. */
export interface StoredSession {
  token: string;
  refreshToken: string;
  username: string;
  onboarded?: "0" | "1";
}

/** Opens `path` with the given local storage already in place (set on the origin before the app boots). */
export async function openWithStorage(page: Page, origin: string, path: string, values: Record<string, string>): Promise<void> {
  await page.goto(`${origin}/robots.txt`);
  await page.evaluate((entries) => {
    for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
  }, values);
  await page.goto(`${origin}${path}`);
}

export function sessionStorageValues(session: StoredSession): Record<string, string> {
  return {
    auth_token: session.token,
    auth_refresh_token: session.refreshToken,
    auth_username: session.username,
    auth_onboarded: session.onboarded ?? "1",
  };
}

/** The local storage of `account` signed in (onboarding done), plus any other keys such as the theme. */
export function signedInStorage(account: Account, extra: Record<string, string> = {}): Record<string, string> {
  return { ...sessionStorageValues({ ...account, username: account.email }), ...extra };
}

export async function readLocalStorage(page: Page): Promise<Record<string, string>> {
  return page.evaluate(() => Object.fromEntries(Object.entries(localStorage)));
}

const require = createRequire(import.meta.url);
const axeSource = readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");

export interface AxeViolation {
  id: string;
  impact: string | null;
  help: string;
  nodes: { target: string[]; failureSummary?: string }[];
}

/**
 * Runs axe-core (WCAG 2.1 A and AA rules and best practices) on the page, or only on the part of it under
 * the `include` selector, and returns its violations.
 */
export async function axeViolations(page: Page, include?: string): Promise<AxeViolation[]> {
  // Run by the test tool, not through a script tag: the page's policy refuses inline scripts.
  await page.evaluate(axeSource);
  return page.evaluate(async (include) => {
    const axe = (window as unknown as { axe: { run: (context: unknown, options: unknown) => Promise<{ violations: AxeViolation[] }> } }).axe;
    const result = await axe.run(include ? { include: [include] } : document, {
      runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "best-practice"] },
    });
    return result.violations.map((v) => ({ id: v.id, impact: v.impact, help: v.help, nodes: v.nodes.map((n) => ({ target: n.target, failureSummary: n.failureSummary })) }));
  }, include);
}

/** The axe-core violations as one readable line each ("serious color-contrast: … — targets"): an empty list passes. */
export async function axeSummary(page: Page, include?: string): Promise<string[]> {
  return (await axeViolations(page, include)).map((v) => `${v.impact} ${v.id}: ${v.help} — ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
}

/** A fake access token whose payload expires `seconds` from now; only the client reads it, never the service. */
export function tokenExpiringIn(seconds: number): string {
  const encode = (value: unknown) => Buffer.from(JSON.stringify(value)).toString("base64url");
  return `${encode({ alg: "HS256", typ: "JWT" })}.${encode({ sub: "x", exp: Math.floor(Date.now() / 1000) + seconds })}.x`;
}

/** Waits until the page has fetched nothing new for a moment: the lists a write made stale have come back. */
export async function networkQuiet(p: Page): Promise<void> {
  let last = -1;
  for (let i = 0; i < 40; i++) {
    const count = await p.evaluate(() => performance.getEntriesByType("resource").length);
    if (count === last) return;
    last = count;
    await new Promise((r) => setTimeout(r, 500));
  }
}
