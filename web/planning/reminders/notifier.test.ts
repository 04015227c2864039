import { afterEach, describe, expect, it, vi } from "vitest";

const show = vi.fn((_n: { id: string; title: string; body: string }, _onClick?: () => void) => Promise.resolve());
vi.mock("@/desktop/notification", () => ({ showDesktopNotification: show }));

const { desktopNotificationId, desktopWindowNotifier } = await import("./notifier");

afterEach(() => show.mockClear());

describe("the desktop window's notifications", () => {
  it.each([
    ["task:12:2027-03-10T09:00", "task:12:2027-03-10T09:00"],
    ["a b/c", "a-b-c"],
    ["", "reminder"],
    [undefined, "reminder"],
    ["x".repeat(80), "x".repeat(64)],
  ])("id of tag %j is %j", (tag, id) => {
    expect(desktopNotificationId(tag)).toBe(id);
  });

  it("sends one clean line of title and a body cut to what the window takes, and runs the click", async () => {
    const onClick = vi.fn();
    desktopWindowNotifier.showNotification("Call\nmom\u0007", `${"b".repeat(2100)}`, onClick, "task:1");
    await vi.waitFor(() => expect(show).toHaveBeenCalledTimes(1));
    const [notification, click] = show.mock.calls[0];
    expect(notification.id).toBe("task:1");
    expect(notification.title).toBe("Call mom");
    expect(Array.from(notification.body)).toHaveLength(2000);
    click?.();
    expect(onClick).toHaveBeenCalledTimes(1);
    expect(desktopWindowNotifier.permission()).toBe("granted");
  });
});
