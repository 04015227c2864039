/// <reference types="vite-plugin-pwa/client" />
/**
 * The service worker of the installable web build: "/sw.js" precaches every file of the build, so the application
 * starts without the network, and a new build waits until the page asks it to take over. The desktop host never
 * registers it: its updates come from the host's updater.
 */
import type { RegisterSWOptions } from "vite-plugin-pwa/types";
import { isDesktopHost } from "@/core/host";

export type { RegisterSWOptions };

/** Switches to a waiting worker ("SKIP_WAITING"); the page reloads once the new worker has taken control. */
export type ApplyUpdate = (reloadPage?: boolean) => Promise<void>;

/**
 * Registers "/sw.js" in the background (once the page has loaded unless `immediate`), outside the desktop host and
 * where the browser supports service workers; elsewhere it does nothing. Gives the function that applies a waiting
 * update.
 */
export function registerServiceWorker(options: RegisterSWOptions = {}): ApplyUpdate {
  if (isDesktopHost() || typeof navigator === "undefined" || !("serviceWorker" in navigator)) return async () => undefined;
  let apply: ApplyUpdate | null = null;
  const started = import("virtual:pwa-register").then(
    ({ registerSW }) => {
      apply = registerSW(options);
    },
    (error: unknown) => options.onRegisterError?.(error),
  );
  return async (reloadPage = true) => {
    await started;
    await apply?.(reloadPage);
  };
}
