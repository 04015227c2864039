// Showing a notification, behind a small interface: the browser's Notification API, or the desktop window's
// notifications through its bridge.

import { isDesktopHost } from "@/core/host";

export type NotificationPermissionState = "granted" | "denied" | "default" | "unsupported";

export interface Notifier {
  permission(): NotificationPermissionState;
  /** Asks the user; only ever called from a button press. */
  requestPermission(): Promise<NotificationPermissionState>;
  /** Calls `listener` whenever the permission may have changed; returns the unsubscribe. */
  subscribe(listener: () => void): () => void;
  /** `tag` replaces an earlier notification of the same tag instead of stacking a second one. */
  showNotification(title: string, body: string, onClick: () => void, tag?: string): void;
}

const listeners = new Set<() => void>();
const notify = () => {
  for (const listener of listeners) listener();
};

function supported(): boolean {
  return typeof window !== "undefined" && "Notification" in window;
}

const browserNotifier: Notifier = {
  permission: () => (supported() ? Notification.permission : "unsupported"),
  requestPermission: async () => {
    if (!supported()) return "unsupported";
    const result = await Notification.requestPermission();
    notify();
    return result;
  },
  subscribe: (listener) => {
    listeners.add(listener);
    let status: PermissionStatus | null = null;
    let closed = false;
    void navigator.permissions
      ?.query({ name: "notifications" })
      .then((found) => {
        if (closed) return;
        status = found;
        status.addEventListener("change", listener);
      })
      .catch(() => undefined);
    return () => {
      closed = true;
      listeners.delete(listener);
      status?.removeEventListener("change", listener);
    };
  },
  showNotification: (title, body, onClick, tag) => {
    if (!supported() || Notification.permission !== "granted") return;
    let notification: Notification;
    try {
      notification = new Notification(title, { body, tag });
    } catch {
      // Some mobile browsers show notifications only through the service worker (and without the click).
      void navigator.serviceWorker?.ready.then((registration) => registration.showNotification(title, { body, tag })).catch(() => undefined);
      return;
    }
    notification.onclick = () => {
      window.focus();
      notification.close();
      onClick();
    };
  },
};

/** A notification id the desktop window takes: letters, digits and ".", "_", ":", "-", at most 64 of them. */
export function desktopNotificationId(tag: string | undefined): string {
  const id = (tag ?? "").replace(/[^A-Za-z0-9._:-]/g, "-").slice(0, 64);
  return id === "" ? "reminder" : id;
}

/** Control characters as spaces (the window refuses them); line feeds kept where `keepLines`. */
function withoutControls(text: string, keepLines: boolean): string {
  return Array.from(text, (ch) => {
    const code = ch.codePointAt(0) ?? 0;
    const control = code < 0x20 || (code >= 0x7f && code <= 0x9f);
    return control && !(keepLines && ch === "\n") ? " " : ch;
  }).join("");
}

/** Cuts a text to at most `max` characters (code points), with an ellipsis when cut. */
function cut(text: string, max: number): string {
  const chars = Array.from(text);
  return chars.length <= max ? text : `${chars.slice(0, max - 1).join("")}…`;
}

/**
 * The desktop window's notifications, shown by the system through the window. The window needs no permission
 * from the page: the system's own settings decide.
 */
export const desktopWindowNotifier: Notifier = {
  permission: () => "granted",
  requestPermission: async () => "granted",
  subscribe: () => () => undefined,
  showNotification: (title, body, onClick, tag) => {
    const line = cut(withoutControls(title, false).trim() || "Orbela", 200);
    const text = cut(withoutControls(body, true), 2000);
    void import("@/desktop/notification")
      .then(({ showDesktopNotification }) => showDesktopNotification({ id: desktopNotificationId(tag), title: line, body: text }, () => onClick()))
      .catch(() => undefined);
  },
};

/** The notifier of where the interface runs: the desktop window's own, or the browser's. */
export function defaultNotifier(): Notifier {
  return isDesktopHost() ? desktopWindowNotifier : browserNotifier;
}
