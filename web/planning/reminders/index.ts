export { ReminderScheduler, useNotificationPermission, type ReminderSchedulerProps } from "./reminder-scheduler";
export { browserNotifier, defaultNotifier, desktopWindowNotifier, type Notifier, type NotificationPermissionState } from "./notifier";
