import { useId } from "react";
import { useT } from "@/core/i18n";
import { reminderChoices } from "./editor-rules";

const NONE = "none";

export interface ReminderSelectProps {
  /** Minutes before the start; null for no reminder. */
  value: number | null;
  onChange: (value: number | null) => void;
}

/** The reminder of a binding or rule: none, at the start, or some minutes before it. */
export function ReminderSelect({ value, onChange }: ReminderSelectProps) {
  const { t } = useT();
  const id = useId();
  const label = (minutes: number | null) =>
    minutes === null
      ? t("week.reminderNone")
      : minutes === 0
        ? t("week.reminderAtEventTime")
        : `${minutes} ${t("week.reminderMinutesBefore")}`;

  return (
    <div className="flex flex-col gap-2">
      <label htmlFor={id} className="text-sm font-medium">
        {t("week.reminder")}
      </label>
      <select
        id={id}
        className="h-9 w-full rounded-md border border-input bg-background px-3 text-sm shadow-xs outline-none focus-visible:border-ring focus-visible:ring-2 focus-visible:ring-ring/30"
        value={value === null ? NONE : String(value)}
        onChange={(event) => onChange(event.target.value === NONE ? null : Number(event.target.value))}
      >
        {reminderChoices(value).map((minutes) => (
          <option key={minutes ?? NONE} value={minutes === null ? NONE : String(minutes)}>
            {label(minutes)}
          </option>
        ))}
      </select>
    </div>
  );
}
