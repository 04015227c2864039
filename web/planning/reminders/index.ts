export { ReminderScheduler, useNotificationPermission } from "./reminder-scheduler";
export { defaultNotifier, type Notifier, type NotificationPermissionState } from "./notifier";
