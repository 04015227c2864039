import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { I18nProvider } from "@/core/i18n";
import type { NotificationPermissionState, Notifier } from "@/planning/reminders";
import { NotificationsRow } from "./notifications-row";

function aNotifier(start: NotificationPermissionState, answer: NotificationPermissionState = "granted") {
  let state = start;
  const listeners = new Set<() => void>();
  const notifier: Notifier = {
    permission: () => state,
    requestPermission: vi.fn(async () => {
      state = answer;
      for (const listener of listeners) listener();
      return state;
    }),
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    showNotification: vi.fn(),
  };
  return notifier;
}

const renderRow = (notifier: Notifier) =>
  render(
    <I18nProvider initialLocale="en">
      <NotificationsRow notifier={notifier} />
    </I18nProvider>,
  );

describe("NotificationsRow", () => {
  it("asks the browser only when its button is pressed, then says reminders are on", async () => {
    const notifier = aNotifier("default");
    renderRow(notifier);
    expect(screen.getByRole("region", { name: "Notifications" })).toHaveTextContent("Show a notification when a reminder is due.");
    expect(notifier.requestPermission).not.toHaveBeenCalled();
    await userEvent.click(screen.getByRole("button", { name: "Allow notifications" }));
    expect(notifier.requestPermission).toHaveBeenCalledOnce();
    expect(await screen.findByText("Reminders show as notifications while the app is open.")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Allow notifications" })).not.toBeInTheDocument();
  });

  it.each([
    ["denied", "Notifications are blocked in the browser's site settings."],
    ["unsupported", "This browser cannot show notifications."],
  ] as const)("when %s it explains and offers no button", (state, text) => {
    renderRow(aNotifier(state));
    expect(screen.getByText(text)).toBeInTheDocument();
    expect(screen.queryByRole("button")).not.toBeInTheDocument();
  });
});
