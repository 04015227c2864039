import { invoke, listen } from "./bridge";

/** The host event sent when the user clicks a desktop notification that this page showed. */
export const NOTIFICATION_CLICKED_EVENT = "notification:clicked";

export interface DesktopNotification {
  /** Names the notification: showing another with the same id replaces it. Letters, digits, "-", "_", ".", ":". */
  id: string;
  /** One line, at most 200 characters. */
  title: string;
  /** May hold line breaks; at most 2000 characters. */
  body: string;
  taskId?: string | null;
}

export interface NotificationClick {
  id: string;
  taskId: string | null;
}

export type NotificationClickHandler = (click: NotificationClick) => void;

/** Shows and takes away desktop notifications. */
export interface DesktopNotifier {
  show(notification: DesktopNotification, onClick?: NotificationClickHandler): Promise<void>;
  withdraw(id: string): Promise<void>;
}

// The click handler of each shown notification, by id; a click is reported once.
const handlers = new Map<string, NotificationClickHandler>();
let listening: Promise<unknown> | null = null;

function listenForClicks(): Promise<unknown> {
  listening ??= listen<NotificationClick>(NOTIFICATION_CLICKED_EVENT, ({ payload }) => {
    const handler = handlers.get(payload.id);
    if (!handler) return;
    handlers.delete(payload.id);
    handler({ id: payload.id, taskId: payload.taskId ?? null });
  }).catch((error: unknown) => {
    listening = null;
    throw error;
  });
  return listening;
}

/**
 * Shows a desktop notification through the host; `onClick` runs when the user clicks it (the host has then
 * brought the window to the front). Rejects with the host's error when the notification cannot be shown.
 */
export async function showDesktopNotification(
  { id, title, body, taskId }: DesktopNotification,
  onClick?: NotificationClickHandler,
): Promise<void> {
  if (onClick) await listenForClicks();
  if (onClick) handlers.set(id, onClick);
  else handlers.delete(id);
  try {
    await invoke("notification.show", { id, title, body, ...(taskId == null ? {} : { taskId }) });
  } catch (error) {
    if (onClick && handlers.get(id) === onClick) handlers.delete(id);
    throw error;
  }
}

/** Takes a shown notification away; its click handler is dropped. */
export function withdrawDesktopNotification(id: string): Promise<void> {
  handlers.delete(id);
  return invoke("notification.withdraw", { id });
}

export const desktopNotifier: DesktopNotifier = {
  show: showDesktopNotification,
  withdraw: withdrawDesktopNotification,
};
