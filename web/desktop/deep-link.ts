import { invoke, listen, type UnlistenFn } from "./bridge";

/** The host event that carries the "orbela:" URLs the application was opened with while running. */
export const NEW_URL_EVENT = "deep-link:new-url";

/** The URLs the application was last opened with, or null when it was started without one. */
export function getCurrent(): Promise<string[] | null> {
  return invoke<string[] | null>("deepLink.getCurrent");
}

/** Calls `handler` each time the system opens the application with its own URLs. */
export function onOpenUrl(handler: (urls: string[]) => void): Promise<UnlistenFn> {
  return listen<string[]>(NEW_URL_EVENT, (event) => handler(event.payload));
}
