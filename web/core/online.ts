import { onlineManager } from "@tanstack/react-query";
import { useSyncExternalStore } from "react";

/**
 * The client's one online flag is the query cache's online manager: turning it off pauses every query
 * and write that runs through the cache, turning it on resumes paused writes first and then refetches.
 * The manager also follows the browser's `online` and `offline` events.
 */
export function isOnline(): boolean {
  return onlineManager.isOnline();
}

export function setOnline(online: boolean): void {
  onlineManager.setOnline(online);
}

function subscribeOnline(listener: (online: boolean) => void): () => void {
  return onlineManager.subscribe(listener);
}

/** The online state for screens; re-renders when it changes. */
export function useOnline(): boolean {
  return useSyncExternalStore(subscribeOnline, isOnline, () => true);
}
