import { useQueries, useQuery } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useEffect, useId, useMemo, useState, useSyncExternalStore } from "react";
import { useT } from "@/core/i18n";
import { bindingDateLabel, listTimeLabel, shiftWeek, weekKeyOf } from "@/planning/calendar";
import { datesQueries } from "@/areas/anniversaries";
import { taskQueries } from "@/planning/tasks";
import { Button } from "@/ui/button";
import { markFired, readFired } from "./fired";
import { defaultNotifier, type Notifier } from "./notifier";
import { dateRemindersOf, planReminders, remindersOf, type Reminder } from "./schedule";
import { useLeadership } from "./use-leadership";

/** The longest wait before looking again (the week may turn, the calendars may change). */
const LONGEST_WAIT_MS = 60 * 60_000;
/** How often the calendars are read again, for changes made on another device. */
const REFRESH_MS = 5 * 60_000;

export interface ReminderSchedulerProps {
  notifier?: Notifier;
}

/** The notifications permission as it stands, kept current. */
export function useNotificationPermission(notifier: Notifier = defaultNotifier()) {
  return useSyncExternalStore(notifier.subscribe, notifier.permission, () => "unsupported" as const);
}

/**
 * Shows the reminders of this week's and next week's calendars at their moments, in one tab of the app, once
 * each; the ones that passed while the app was closed are listed instead.
 */
export function ReminderScheduler({ notifier = defaultNotifier() }: ReminderSchedulerProps) {
  const { t, locale } = useT();
  const navigate = useNavigate();
  const permission = useNotificationPermission(notifier);
  const leader = useLeadership(permission === "granted");
  const [tick, setTick] = useState(0);
  const [missed, setMissed] = useState<Reminder[]>([]);

  const weekKey = weekKeyOf(new Date());
  const [thisWeek, nextWeek] = useQueries({
    queries: [weekKey, shiftWeek(weekKey, 1)].map((key) => ({
      ...taskQueries.weekCalendar(key),
      enabled: leader,
      refetchInterval: REFRESH_MS,
    })),
  });
  const thisTasks = thisWeek.data;
  const nextTasks = nextWeek.data;
  const dates = useQuery({ ...datesQueries.all(), enabled: leader, refetchInterval: REFRESH_MS }).data;

  useEffect(() => {
    if (!leader || !thisTasks) return;
    const now = Date.now();
    const today = new Date(now);
    const dateReminders = dateRemindersOf(dates ?? [], new Date(today.getFullYear(), today.getMonth(), today.getDate() - 1), new Date(today.getFullYear(), today.getMonth(), today.getDate() + 13));
    const plan = planReminders([...remindersOf([...thisTasks, ...(nextTasks ?? [])]), ...dateReminders], now, readFired());
    // Marked before they are shown: a tab that takes over meanwhile finds them done.
    markFired([...plan.fire, ...plan.missed, ...plan.dropped], now);
    for (const reminder of plan.fire) {
      const body = reminder.occurrenceDate
        ? bindingDateLabel(reminder.occurrenceDate, locale)
        : reminder.time
          ? `${t("week.reminderStartsAt")} ${listTimeLabel(reminder.time, locale)}`
          : bindingDateLabel(reminder.date, locale);
      notifier.showNotification(
        reminder.title,
        body,
        () => void navigate({ to: "/week", search: openingOf(reminder) }),
        reminder.key,
      );
    }
    if (plan.missed.length > 0) setMissed((shown) => [...shown, ...plan.missed]);
    const wait = plan.next ? Math.min(plan.next.at - now, LONGEST_WAIT_MS) : LONGEST_WAIT_MS;
    const timer = setTimeout(() => setTick((n) => n + 1), Math.max(wait, 0));
    return () => clearTimeout(timer);
  }, [leader, thisTasks, nextTasks, dates, tick, notifier, navigate, t, locale]);

  if (missed.length === 0) return null;
  return <MissedReminders reminders={missed} onClose={() => setMissed([])} />;
}

/** Where a reminder's click leads: its day's week, with its task open in the editor (a date's: its week only). */
function openingOf(reminder: Reminder): { date: string; open?: string } {
  return reminder.occurrenceDate || !reminder.taskId ? { date: reminder.date } : { date: reminder.date, open: reminder.taskId };
}

function MissedReminders({ reminders, onClose }: { reminders: Reminder[]; onClose: () => void }) {
  const { t, locale } = useT();
  const headingId = useId();
  const navigate = useNavigate();
  const sorted = useMemo(() => [...reminders].sort((a, b) => a.at - b.at), [reminders]);
  return (
    <section
      aria-labelledby={headingId}
      data-missed-reminders=""
      className="fixed right-4 top-16 z-[55] grid w-[min(20rem,calc(100vw-2rem))] gap-2 rounded-lg border bg-popover p-3 text-popover-foreground shadow-lg"
    >
      <h2 id={headingId} className="text-sm font-semibold">
        {t("reminders.missed")}
      </h2>
      <ul className="grid max-h-60 gap-1 overflow-y-auto text-sm">
        {sorted.map((reminder) => (
          <li key={reminder.key}>
            <button
              type="button"
              className="w-full rounded-md px-2 py-1 text-left hover:bg-accent focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring"
              onClick={() => {
                onClose();
                void navigate({ to: "/week", search: openingOf(reminder) });
              }}
            >
              <span className="block truncate font-medium">{reminder.title}</span>
              <span className="block text-muted-foreground">
                {bindingDateLabel(reminder.date, locale)}
                {reminder.time ? ` · ${listTimeLabel(reminder.time, locale)}` : null}
              </span>
            </button>
          </li>
        ))}
      </ul>
      <Button variant="outlined" size="small" className="justify-self-end" onClick={onClose}>
        {t("common.close")}
      </Button>
    </section>
  );
}
