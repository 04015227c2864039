import { Bell } from "lucide-react";
import { useId } from "react";
import { useT } from "@/core/i18n";
import { defaultNotifier, useNotificationPermission, type Notifier } from "@/planning/reminders";
import { Button } from "@/ui/button";

/** Whether reminders may show as notifications; the browser is asked only when the button is pressed. */
export function NotificationsRow({ notifier = defaultNotifier() }: { notifier?: Notifier }) {
  const { t } = useT();
  const headingId = useId();
  const permission = useNotificationPermission(notifier);
  const status =
    permission === "granted"
      ? t("settings.notificationsOn")
      : permission === "denied"
        ? t("settings.notificationsBlocked")
        : permission === "unsupported"
          ? t("settings.notificationsUnsupported")
          : t("settings.notificationsHint");

  return (
    <section aria-labelledby={headingId} className="grid gap-2">
      <h2 id={headingId} className="text-sm font-medium">
        {t("settings.notifications")}
      </h2>
      <p className="text-xs text-muted-foreground">{status}</p>
      {permission === "default" ? (
        <Button variant="outlined" className="w-full" onClick={() => void notifier.requestPermission()}>
          <Bell aria-hidden="true" />
          {t("settings.notificationsAllow")}
        </Button>
      ) : null}
    </section>
  );
}
