import { useT } from "@/core/i18n";
import { useTheme, type Theme } from "@/core/theme";
import { addDays, dateKeyOf, datePartOf, mondayOf } from "@/planning/calendar";
import { trackerDone, trackerPlanned, type Task } from "@/planning/tasks";

/** Heat levels 0 to 4 of tracker activity, per theme. */
const HEAT_COLORS: Readonly<Record<Theme, readonly string[]>> = {
  light: ["#ebedf0", "#9be9a8", "#40c463", "#30a14e", "#216e39"],
  dark: ["#20211f", "#0e4429", "#006d32", "#26a641", "#39d353"],
};

const RING_SIZE = 26;
const RING_STROKE = 2.5;

function Arc({ share, color, radius }: { share: number; color: string; radius: number }) {
  if (share <= 0) return null;
  const full = share >= 1;
  const circumference = 2 * Math.PI * radius;
  return (
    <circle
      cx={RING_SIZE / 2}
      cy={RING_SIZE / 2}
      r={radius}
      fill="none"
      stroke={color}
      strokeWidth={RING_STROKE}
      strokeLinecap={full ? "butt" : "round"}
      strokeDasharray={full ? undefined : `${Math.min(share, 1) * circumference} ${circumference}`}
      transform={`rotate(-90 ${RING_SIZE / 2} ${RING_SIZE / 2})`}
    />
  );
}

/** Tracker progress this week: done and still planned against the target, as "done/target" in a ring. */
export function TrackerRing({ task, now = new Date() }: { task: Task; now?: Date }) {
  const { theme } = useTheme();
  const heat = HEAT_COLORS[theme];
  const done = trackerDone(task, now);
  const planned = trackerPlanned(task, now);
  const target = Math.max(1, task.targetCount);
  const radius = (RING_SIZE - RING_STROKE) / 2;
  const text = `${done}/${task.targetCount}`;
  return (
    <span
      role="img"
      aria-label={text}
      className="relative inline-flex shrink-0 items-center justify-center"
      style={{ width: RING_SIZE, height: RING_SIZE }}
    >
      <svg width={RING_SIZE} height={RING_SIZE} aria-hidden="true" className="absolute inset-0">
        <Arc share={1} color={heat[0]} radius={radius} />
        <Arc share={(done + planned) / target} color={heat[1]} radius={radius} />
        <Arc share={done / target} color={heat[3]} radius={radius} />
      </svg>
      <span aria-hidden="true" className="relative text-[0.55rem] leading-none font-medium tabular-nums">
        {text}
      </span>
    </span>
  );
}

/** The heat level of a day: 0 nothing, 1 only planned, 2 one done, 3 two, 4 three or more. */
function dayHeatLevel(completed: number, planned: number): number {
  if (completed >= 3) return 4;
  if (completed === 2) return 3;
  if (completed === 1) return 2;
  return planned > 0 ? 1 : 0;
}

/** Monday to Sunday of the current week, each day a square coloured by its completed bindings. */
export function WeekStrip({ task, now = new Date() }: { task: Task; now?: Date }) {
  const { t, locale } = useT();
  const { theme } = useTheme();
  const heat = HEAT_COLORS[theme];
  const monday = mondayOf(now);
  const today = dateKeyOf(now);
  const days = Array.from({ length: 7 }, (_, i) => addDays(monday, i));
  const format = new Intl.DateTimeFormat(locale, { weekday: "short", day: "numeric", month: "short" });
  return (
    <span className="inline-flex shrink-0 items-center gap-[2px]" data-slot="week-strip">
      {days.map((day) => {
        const key = dateKeyOf(day);
        const onDay = task.calendarBindings.filter((b) => datePartOf(b.date) === key);
        const completed = onDay.filter((b) => b.completed).length;
        const level = dayHeatLevel(completed, onDay.length - completed);
        const title = `${format.format(day)} · ${t("tracker.ticks", { n: completed })}`;
        return (
          <span
            key={key}
            role="img"
            aria-label={title}
            title={title}
            data-level={level}
            className="inline-block size-[9px] rounded-[2px]"
            style={{
              backgroundColor: heat[level],
              backgroundImage:
                key === today
                  ? "repeating-linear-gradient(45deg, transparent 0 2px, rgb(0 0 0 / 0.25) 2px 3px)"
                  : undefined,
            }}
          />
        );
      })}
    </span>
  );
}
