// The installable web build in Chromium: its service worker precaches the build, so the application starts and
// moves between its screens without the service; a new build installs beside the running one and waits.
import { createHash } from "node:crypto";
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { callApi } from "./support/api";
import { useBrowserSession } from "./support/browser-session";
import { createAccount, type Account } from "./support/service";
import { signedInStorage, openWithStorage } from "./support/browser";

// Each test starts its own service: they stop it, or restart it on another build.
const { page, context, service, webDir, startService, reopen } = useBrowserSession({ sharedService: false });

/** Waits until a service worker controls the page and has precached the build. */
async function controlledByWorker(p: Page): Promise<void> {
  await p.waitForFunction(() => navigator.serviceWorker.controller?.state === "activated", undefined, { timeout: 60_000 });
}

/** The revisions of "/manifest.json" in the precache, sorted. */
function manifestRevisions(p: Page): Promise<string[]> {
  return p.evaluate(async () => {
    const revisions: string[] = [];
    for (const name of await caches.keys()) {
      for (const request of await (await caches.open(name)).keys()) {
        const url = new URL(request.url);
        if (url.pathname === "/manifest.json") revisions.push(url.searchParams.get("__WB_REVISION__") ?? "");
      }
    }
    return revisions.sort();
  });
}

/** True once the saved cache in IndexedDB holds `text`. */
function savedCacheHolds(p: Page, text: string): Promise<boolean> {
  return p.evaluate(
    (text) =>
      new Promise<boolean>((resolve) => {
        const open = indexedDB.open("orbela");
        open.onerror = () => resolve(false);
        open.onsuccess = () => {
          const db = open.result;
          if (!db.objectStoreNames.contains("cache")) return resolve(false);
          const all = db.transaction("cache").objectStore("cache").getAll();
          all.onsuccess = () => resolve(JSON.stringify(all.result).includes(text));
          all.onerror = () => resolve(false);
        };
      }),
    text,
  );
}

async function addRole(account: Account, name: string): Promise<void> {
  const response = await callApi(service().api, account, "/roles", {
    method: "POST",
    body: { name, iconName: "house", color: "#fecaca", description: null, projects: [] },
  });
  expect(response.ok).toBe(true);
}

/**
 * A copy of the web build that differs in its manifest only: the worker's list carries the file's new digest.
 * Gives its folder, the new digest and the one it replaces.
 */
function nextBuild(): { dir: string; md5: string; oldRevision: string | undefined } {
  const dir = mkdtempSync(join(tmpdir(), "orbela-next-build-"));
  cpSync(webDir(), dir, { recursive: true });
  const manifestFile = join(dir, "manifest.json");
  const manifest = readFileSync(manifestFile, "utf8");
  const changed = manifest.replace('"name":"Orbela"', '"name":"Orbela Next"');
  expect(changed).not.toBe(manifest);
  writeFileSync(manifestFile, changed);
  const md5 = createHash("md5").update(changed).digest("hex");
  const worker = readFileSync(join(dir, "sw.js"), "utf8");
  const oldRevision = /"?url"?:\s*"manifest\.json",\s*"?revision"?:\s*"([0-9a-f]{32})"/.exec(worker)?.[1];
  const nextWorker = worker.replace(/("?url"?:\s*"manifest\.json",\s*"?revision"?:\s*")[0-9a-f]{32}"/, `$1${md5}"`);
  expect(nextWorker).not.toBe(worker);
  writeFileSync(join(dir, "sw.js"), nextWorker);
  return { dir, md5, oldRevision };
}

/** Marks the page's document, to see later whether it is still the same one (no reload since). */
async function mark(p: Page): Promise<void> {
  await p.evaluate(() => ((window as unknown as { stillThisPage?: boolean }).stillThisPage = true));
}
const stillThisPage = (p: Page) => p.evaluate(() => (window as unknown as { stillThisPage?: boolean }).stillThisPage ?? false);

/** Waits until the page has loaded the registration library (the update prompt registered the worker). */
async function registrationLoaded(p: Page): Promise<void> {
  await expect
    .poll(() => p.evaluate(() => performance.getEntriesByType("resource").some((e) => e.name.includes("workbox-window"))))
    .toBe(true);
}

const main = () => page().getByRole("main");

describe("installable web build", () => {
  it("is installable: the manifest is served, the worker precaches the build, and page loads under /api/ reach the service", async () => {
    await startService();
    const account = await createAccount(service().api);
    await openWithStorage(page(), service().origin, "/week", signedInStorage(account));
    await controlledByWorker(page());

    const manifestHref = await page().locator('link[rel="manifest"]').getAttribute("href");
    expect(manifestHref).toBe("/manifest.json");
    const manifest = await (await fetch(`${service().origin}/manifest.json`)).json();
    expect(manifest).toMatchObject({ id: "/", name: "Orbela", start_url: "/", scope: "/", display: "standalone", lang: "en" });
    expect(manifest.icons.map((i: { purpose: string }) => i.purpose)).toEqual(["any", "any", "any", "maskable", "monochrome"]);

    // Chromium's own check finds nothing in the way of installing, but that the test's profile is a private one.
    const cdp = await context().newCDPSession(page());
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    expect(installabilityErrors.filter((e) => e.errorId !== "in-incognito")).toEqual([]);
    expect((await cdp.send("Page.getAppManifest")).errors).toEqual([]);

    // Every file of the build is in the precache, the robots file and the worker itself are not.
    const cached = await page().evaluate(async () => {
      const urls: string[] = [];
      for (const name of await caches.keys()) for (const request of await (await caches.open(name)).keys()) urls.push(new URL(request.url).pathname);
      return urls;
    });
    for (const path of ["/index.html", "/manifest.json", "/favicon.svg", "/icons/icon-512.png"]) expect(cached).toContain(path);
    expect(cached.filter((p) => p.startsWith("/assets/")).length).toBeGreaterThan(10);
    for (const path of ["/robots.txt", "/sw.js"]) expect(cached).not.toContain(path);

    // A page load under the API's prefix is the service's answer, never the cached entry page.
    const api = await page().goto(`${service().origin}/api/ping`);
    expect(api?.fromServiceWorker()).toBe(false);
    expect(await api?.text()).not.toContain('<div id="app">');
  });

  it("with the service stopped, a reload starts from the cache with the last data, and every screen opens without a reload", async () => {
    await startService();
    const account = await createAccount(service().api);
    await addRole(account, "Family");
    await openWithStorage(page(), service().origin, "/roles", signedInStorage(account));
    await main().getByRole("link", { name: "Family" }).waitFor();
    await controlledByWorker(page());
    await expect.poll(() => savedCacheHolds(page(), "Family"), { timeout: 15_000 }).toBe(true);

    // The service serves both the page and the API: nothing of the site answers now.
    await service().stop();
    const reload = await page().reload();
    expect(reload?.fromServiceWorker()).toBe(true);
    await main().getByRole("link", { name: "Family" }).waitFor();

    // Open every screen not visited yet: each comes from the precache, without reloading the page.
    await page().evaluate(() => ((window as unknown as { stillThisPage: boolean }).stillThisPage = true));
    const navigation = page().getByRole("navigation", { name: "Main" });
    const screens = [
      ["Tasks", "/tasks"],
      ["Focus", "/focus"],
      ["Projects", "/projects"],
      ["Notes", "/notes"],
      ["Tags", "/tags"],
      ["Weekly plan", "/review"],
      ["Dates", "/dates"],
      ["Goals & dreams", "/goals"],
      ["Calendar", "/week"],
    ] as const;
    for (const [name, path] of screens) {
      await navigation.getByRole("link", { name, exact: true }).click();
      await page().waitForURL((url) => url.pathname.startsWith(path));
      await main().waitFor();
      expect(await main().innerText(), name).not.toMatch(/Something went wrong|Failed to fetch/);
      expect(await page().evaluate(() => (window as unknown as { stillThisPage?: boolean }).stillThisPage), name).toBe(true);
    }
    expect(page().url()).toMatch(/^http:\/\/127\.0\.0\.1:\d+\/week/);
  });

  it("without a worker, a screen whose code cannot be fetched shows its error in place, the page stays, and it opens once the service is back", async () => {
    const first = await startService();
    const account = await createAccount(service().api);
    await reopen({ serviceWorkers: "block" });
    await openWithStorage(page(), service().origin, "/week", signedInStorage(account));
    const navigation = page().getByRole("navigation", { name: "Main" });
    await navigation.waitFor();
    await page().evaluate(() => ((window as unknown as { stillThisPage: boolean }).stillThisPage = true));

    await first.stop();
    await navigation.getByRole("link", { name: "Tasks", exact: true }).click();
    // In place of the screen, inside the layout that stays.
    await page().getByText("This screen could not be loaded").waitFor();
    await navigation.waitFor();
    expect(page().url()).toBe(`${service().origin}/tasks`);
    expect(await page().evaluate(() => (window as unknown as { stillThisPage?: boolean }).stillThisPage)).toBe(true);
    await navigation.getByRole("link", { name: "Calendar", exact: true }).click();
    await page().waitForURL(/\/week/);

    await startService(first.options);
    await navigation.getByRole("link", { name: "Tasks", exact: true }).click();
    await expect.poll(() => page().title(), { timeout: 20_000 }).toBe("Tasks — Orbela");
    expect(await page().evaluate(() => (window as unknown as { stillThisPage?: boolean }).stillThisPage)).toBe(true);
  });

  it("a new build installs beside the running one and waits; the prompt's Reload brings it into the open page", async () => {
    const first = await startService();
    const account = await createAccount(service().api);
    await openWithStorage(page(), service().origin, "/week", signedInStorage(account));
    await controlledByWorker(page());
    // An open page that the worker already controlled when it loaded, as any page after the first visit.
    await page().reload();
    await expect
      .poll(() => page().evaluate(() => performance.getEntriesByType("resource").some((e) => e.name.includes("workbox-window"))))
      .toBe(true);

    await page().evaluate(() => ((window as unknown as { stillThisPage?: boolean }).stillThisPage = true));

    const { dir: next, md5, oldRevision } = nextBuild();
    try {
      await first.stop();
      await startService({ dataDir: first.dataDir, webDir: next });

      await page().evaluate(async () => (await navigator.serviceWorker.getRegistration())?.update());
      await expect
        .poll(() => page().evaluate(async () => (await navigator.serviceWorker.getRegistration())?.waiting?.state ?? null), { timeout: 60_000 })
        .toBe("installed");
      // The running worker still serves the page.
      expect(await page().evaluate(async () => (await (await fetch("/manifest.json")).json()).name)).toBe("Orbela");
      // The waiting worker has stored the changed file beside the running worker's copy.
      expect(await manifestRevisions(page())).toEqual([md5, oldRevision].sort());

      // The page offers the new version; its button tells the new worker to take over and reloads the page.
      const prompt = page().getByText("A new version is available.");
      await expect.poll(() => prompt.isVisible(), { timeout: 30_000 }).toBe(true);
      await page().getByRole("button", { name: "Reload" }).click();
      await expect.poll(() => page().evaluate(() => (window as unknown as { stillThisPage?: boolean }).stillThisPage ?? false), { timeout: 30_000 }).toBe(false);
      await expect
        .poll(() => page().evaluate(async () => (await navigator.serviceWorker.getRegistration())?.waiting ?? null), { timeout: 30_000 })
        .toBeNull();
      await expect.poll(() => manifestRevisions(page()), { timeout: 30_000 }).toEqual([md5]);
      await expect.poll(() => page().evaluate(async () => (await (await fetch("/manifest.json")).json()).name)).toBe("Orbela Next");
    } finally {
      rmSync(next, { recursive: true, force: true });
    }
  });

  it("two open tabs, one of them the tab that installed the first worker: Reload in the other reloads both", async () => {
    const first = await startService();
    const account = await createAccount(service().api);
    // The first visit: this tab installs the first worker, which then claims it.
    const installer = page();
    await openWithStorage(installer, service().origin, "/week", signedInStorage(account));
    await controlledByWorker(installer);
    await registrationLoaded(installer);
    // A second tab, controlled from its first load.
    const other = await context().newPage();
    await other.goto(`${service().origin}/week`);
    await controlledByWorker(other);
    await registrationLoaded(other);
    for (const tab of [installer, other]) await mark(tab);

    const { dir: next } = nextBuild();
    try {
      await first.stop();
      await startService({ dataDir: first.dataDir, webDir: next });
      await other.evaluate(async () => (await navigator.serviceWorker.getRegistration())?.update());
      for (const tab of [installer, other]) {
        const prompt = tab.getByText("A new version is available.");
        await expect.poll(() => prompt.isVisible(), { timeout: 60_000 }).toBe(true);
      }

      await other.getByRole("button", { name: "Reload" }).click();
      // The installing tab reloads because the new worker took control, not by the prompt's own fallback.
      for (const tab of [other, installer]) await expect.poll(() => stillThisPage(tab), { timeout: 30_000 }).toBe(false);
      for (const tab of [installer, other]) {
        await expect.poll(() => tab.evaluate(async () => (await (await fetch("/manifest.json")).json()).name)).toBe("Orbela Next");
      }
    } finally {
      rmSync(next, { recursive: true, force: true });
    }
  });
});
