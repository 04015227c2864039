export { ReminderScheduler, useNotificationPermission, type ReminderSchedulerProps } from "./reminder-scheduler";
export { browserNotifier, type Notifier, type NotificationPermissionState } from "./notifier";
