import type { Browser, BrowserContext, BrowserContextOptions, Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, beforeEach, inject } from "vitest";
import { launchChromium, newContext, openWithStorage, signedInStorage } from "./browser";
import { createAccount, startService, type Account, type Service, type ServiceOptions } from "./service";
import { ensureWebBuild } from "./web-build";

export interface BrowserSessionOptions {
  /**
   * One service for the whole file, started before its first test (the default). With `false` each test starts
   * its own with `startService` and it is disposed after the test.
   */
  sharedService?: boolean;
}

export interface NewAccountOptions {
  /** Start of the account's e-mail address, to tell the suites' accounts apart. */
  prefix?: string;
  /** Other local-storage keys set before the app boots (theme, locale...). */
  storage?: Record<string, string>;
  /** Fills the account through the API before the page opens. */
  seed?: (account: Account) => Promise<void>;
}

export interface BrowserSession {
  /** The service of the running test (its own if it started one). */
  service(): Service;
  browser(): Browser;
  /** The running test's browser context: fresh for every test, closed after it. */
  context(): BrowserContext;
  page(): Page;
  /** The web build, made for the service's port. */
  webDir(): string;
  /** Closes the test's context and opens a fresh one (another device, or other context options); gives its page. */
  reopen(options?: BrowserContextOptions): Promise<Page>;
  /** Starts a service for the running test on the web build's port, disposed after the test; `options` may name a data directory to reuse. */
  startService(options?: Partial<ServiceOptions>): Promise<Service>;
  /** Opens `path` on the test's page, signed in as `account`, with any other local-storage keys. */
  openSignedIn(account: Account, path: string, storage?: Record<string, string>): Promise<void>;
  /** Creates an account through the API, lets `seed` fill it, then opens `path` signed in as it. */
  openAsNewAccount(path: string, options?: NewAccountOptions): Promise<Account>;
}

function present<T>(value: T | undefined, what: string): T {
  if (value === undefined) throw new Error(`no ${what} here: it exists only inside a test of a file that called useBrowserSession()`);
  return value;
}

/**
 * The set-up every browser suite shares, as vitest hooks: the real service on the port the web build talks to,
 * Debian's Chromium, and a fresh context and page for every test. Call once at the top of a test file.
 */
export function useBrowserSession({ sharedService = true }: BrowserSessionOptions = {}): BrowserSession {
  let webDir: string | undefined;
  let shared: Service | undefined;
  let browser: Browser | undefined;
  let context: BrowserContext | undefined;
  let page: Page | undefined;
  /** Services the running test started, newest last. */
  let own: Service[] = [];

  beforeAll(async () => {
    const port = inject("servicePort");
    webDir = ensureWebBuild(inject("runDir"), port);
    if (sharedService) shared = await startService({ port, webDir });
    browser = await launchChromium();
  });

  afterAll(async () => {
    await browser?.close();
    await shared?.dispose();
  });

  beforeEach(async () => {
    context = await newContext(present(browser, "browser"));
    page = await context.newPage();
  });

  afterEach(async () => {
    await context?.close();
    context = page = undefined;
    // Newest first: a restart reuses the data directory its first start made and removes on disposal.
    for (const service of own.reverse()) await service.dispose();
    own = [];
  });

  const session: BrowserSession = {
    service: () => present(own.at(-1) ?? shared, "service"),
    browser: () => present(browser, "browser"),
    context: () => present(context, "browser context"),
    page: () => present(page, "page"),
    webDir: () => present(webDir, "web build"),

    async reopen(options = {}) {
      await context?.close();
      context = await newContext(session.browser(), options);
      page = await context.newPage();
      return page;
    },

    async startService(options = {}) {
      if (sharedService) throw new Error("this file shares one service; call useBrowserSession({ sharedService: false }) to start one per test");
      const service = await startService({ port: inject("servicePort"), webDir: session.webDir(), ...options });
      own.push(service);
      return service;
    },

    async openSignedIn(account, path, storage = {}) {
      await openWithStorage(session.page(), session.service().origin, path, signedInStorage(account, storage));
    },

    async openAsNewAccount(path, { prefix, storage, seed } = {}) {
      const account = await createAccount(session.service().api, prefix);
      await seed?.(account);
      await session.openSignedIn(account, path, storage);
      return account;
    },
  };
  return session;
}
