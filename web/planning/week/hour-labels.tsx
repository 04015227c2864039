import { memo } from "react";
import { useT } from "@/core/i18n";
import { hourLabel } from "../calendar";
import { GUTTER_PX } from "./grid-geometry";
import { HOURS_IN_DAY, HOUR_PX } from "./layout";

/** The hour labels at the grid's left, one at each hour from the start hour on. */
export const HourLabels = memo(function HourLabels({ startHour }: { startHour: number }) {
  const { locale } = useT();
  const hours: number[] = [];
  for (let h = startHour; h < HOURS_IN_DAY; h++) hours.push(h);
  return (
    <div
      aria-hidden="true"
      className="sticky left-0 z-50 shrink-0 border-r border-border bg-background"
      style={{ width: GUTTER_PX }}
    >
      {hours.map((h) => (
        <div
          key={h}
          className="absolute right-1.5 text-[11px] leading-none text-muted-foreground"
          // Just below its line, so that the hour the grid opens at is read whole under the all-day row.
          style={{ top: (h - startHour) * HOUR_PX + 2 }}
        >
          {hourLabel(h, locale)}
        </div>
      ))}
    </div>
  );
});
