// Showing a notification, behind a small interface: the browser's Notification API here; a desktop window
// can supply its own.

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

export const browserNotifier: Notifier = {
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
