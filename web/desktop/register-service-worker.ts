import { useState } from "react";
import { page } from "./update-prompt-support";

export interface ServiceWorkerOptions {
  /** Register at once rather than when the page has finished loading. */
  immediate?: boolean;
  /** A new worker is installed and waiting to take over. */
  onNeedRefresh?: () => void;
  /** The first worker has installed: the application now starts without the network. */
  onOfflineReady?: () => void;
  onRegistered?: (registration: ServiceWorkerRegistration | undefined) => void;
  onRegisteredSW?: (scriptUrl: string, registration: ServiceWorkerRegistration | undefined) => void;
  onRegisterError?: (error: unknown) => void;
}

/** Hands the page over to the waiting worker; the flag (reload the page) is kept for callers and not otherwise used. */
export type ApplyUpdate = (reloadPage?: boolean) => Promise<void>;

const SCRIPT_URL = "/sw.js";

/**
 * Registers the service worker in the background and returns at once the function that tells a waiting worker to
 * take over. Once a new worker has been offered, every change of the page's controller from one worker to another
 * reloads the page, whether this page was controlled when it loaded or was the one that installed the first worker.
 */
export function registerServiceWorker(options: ServiceWorkerOptions = {}): ApplyUpdate {
  const { immediate = false, onNeedRefresh, onOfflineReady, onRegistered, onRegisteredSW, onRegisterError } = options;
  if (typeof navigator === "undefined" || !("serviceWorker" in navigator)) return async () => undefined;
  const container = navigator.serviceWorker;

  let skipWaiting: (() => void) | undefined;
  const started = (async () => {
    const workbox = await import("workbox-window")
      .then(({ Workbox }) => new Workbox(SCRIPT_URL, { scope: "/", type: "classic" }))
      .catch((error: unknown) => {
        onRegisterError?.(error);
        return undefined;
      });
    if (!workbox) return;
    skipWaiting = () => void workbox.messageSkipWaiting();

    let refreshOffered = false;
    // The worker in control as last seen. A change from one worker to another is an update, whether or not a
    // worker controlled the page when it loaded; the first worker claiming the page is not.
    let controller = container.controller;
    container.addEventListener("controllerchange", () => {
      const previous = controller;
      controller = container.controller;
      if (refreshOffered && previous) page.reload();
    });
    const offerRefresh = () => {
      refreshOffered = true;
      onNeedRefresh?.();
    };

    workbox.addEventListener("installed", (event) => {
      if (event.isUpdate === undefined) {
        if (event.isExternal) offerRefresh();
        else if (!refreshOffered) onOfflineReady?.();
      } else if (!event.isUpdate) {
        onOfflineReady?.();
      }
    });
    workbox.addEventListener("waiting", offerRefresh);

    workbox
      .register({ immediate })
      .then((registration) => {
        if (onRegisteredSW) onRegisteredSW(SCRIPT_URL, registration);
        else onRegistered?.(registration);
      })
      .catch((error: unknown) => onRegisterError?.(error));
  })();

  return async () => {
    await started;
    skipWaiting?.();
  };
}

/** Registers the service worker once for the component's life and gives the function that applies a waiting update. */
export function useServiceWorker(options: ServiceWorkerOptions): { updateServiceWorker: ApplyUpdate } {
  const [updateServiceWorker] = useState(() => registerServiceWorker(options));
  return { updateServiceWorker };
}
