import { useQueries } from "@tanstack/react-query";
import { useId, useMemo, useState } from "react";
import { DEFAULT_ROLE_COLOR, roleColorOrDefault, type Role } from "@/areas/roles";
import { useT, type Locale } from "@/core/i18n";
import { THEME_COLORS, useTheme } from "@/core/theme";
import { editorDateLabel } from "@/planning/calendar";
import { taskQueries } from "@/planning/tasks";
import { Button } from "@/ui/button";
import { cn } from "@/ui/cn";
import { chartColor, minutesOf, roleMinutes, weeksUpTo, type RoleMinutes } from "./balance";

/** How many weeks the chart looks back over, the reviewed one included. */
const BALANCE_WEEKS = 12;

interface BalanceRow {
  roleId: string | null;
  name: string;
  color: string;
}

/** The calendars' data alone: it keeps its identity while nothing in it changes. */
const dataOf = <T,>(results: readonly { data: T }[]): T[] => results.map((result) => result.data);

/** Hours with at most one decimal, in the interface language ("1.5", "1,5"). */
function hoursOf(minutes: number, locale: Locale): string {
  return new Intl.NumberFormat(locale, { maximumFractionDigits: 1 }).format(minutes / 60);
}

/**
 * The reviewed week's hours per role, planned and completed, and a chart of the planned hours per role over
 * the last twelve weeks, with the same numbers as a table for screen readers (or on request, for anyone).
 */
export function RoleBalance({ weekKey, roles }: { weekKey: string; roles: readonly Role[] }) {
  const { t, locale } = useT();
  const { theme } = useTheme();
  const headingId = useId();
  const [asTable, setAsTable] = useState(false);
  const weeks = useMemo(() => weeksUpTo(weekKey, BALANCE_WEEKS), [weekKey]);
  const calendars = useQueries({ queries: weeks.map((key) => taskQueries.weekCalendar(key)), combine: dataOf });
  const loaded = calendars.every((data) => data !== undefined);
  const perWeek: RoleMinutes[][] = useMemo(
    () => calendars.map((data, i) => roleMinutes(data ?? [], weeks[i])),
    [weeks, calendars],
  );

  const rows = useMemo<BalanceRow[]>(() => {
    const used = new Set(perWeek.flatMap((week) => week.map((row) => row.roleId)));
    const background = THEME_COLORS[theme];
    const known: BalanceRow[] = roles
      .filter((role) => used.has(role.id))
      .map((role) => ({ roleId: role.id, name: role.name, color: chartColor(roleColorOrDefault(role.color), background) }));
    return used.has(null)
      ? [...known, { roleId: null, name: t("week.noRole"), color: chartColor(DEFAULT_ROLE_COLOR, background) }]
      : known;
  }, [perWeek, roles, theme, t]);

  if (!loaded || rows.length === 0) return null;
  const thisWeek = perWeek[perWeek.length - 1];
  const hours = (minutes: number) => t("review.balanceHours", { n: hoursOf(minutes, locale) });

  return (
    <section aria-labelledby={headingId} className="flex flex-col gap-3" data-testid="role-balance">
      <h2 id={headingId} className="text-sm font-semibold">
        {t("review.balance")}
      </h2>
      <table className="w-full text-sm" data-testid="role-hours">
        <caption className="sr-only">{t("review.balance")}</caption>
        <thead className="text-left text-xs text-muted-foreground">
          <tr>
            <th scope="col" className="font-medium">
              {t("review.balanceRole")}
            </th>
            <th scope="col" className="text-right font-medium">
              {t("review.balancePlanned")}
            </th>
            <th scope="col" className="text-right font-medium">
              {t("review.balanceCompleted")}
            </th>
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <tr key={row.roleId ?? "none"}>
              <th scope="row" className="py-0.5 text-left font-normal">
                <span className="flex items-center gap-2">
                  <span className="size-2.5 shrink-0 rounded-full" style={{ backgroundColor: row.color }} aria-hidden="true" />
                  {row.name}
                </span>
              </th>
              <td className="text-right tabular-nums">{hours(minutesOf(thisWeek, row.roleId, "planned"))}</td>
              <td className="text-right tabular-nums">{hours(minutesOf(thisWeek, row.roleId, "completed"))}</td>
            </tr>
          ))}
        </tbody>
      </table>

      <div className="flex items-center justify-between gap-2">
        <h3 className="text-xs font-medium text-muted-foreground">{t("review.balanceChart")}</h3>
        <Button variant="plain" size="small" aria-pressed={asTable} onClick={() => setAsTable((shown) => !shown)}>
          {asTable ? t("review.balanceShowChart") : t("review.balanceShowTable")}
        </Button>
      </div>
      {asTable ? null : <BalanceChart weeks={weeks} perWeek={perWeek} rows={rows} hours={hours} locale={locale} />}
      <table className={cn("w-full text-sm", asTable ? null : "sr-only")} data-testid="balance-table">
        <caption className={asTable ? "sr-only" : undefined}>{t("review.balanceChart")}</caption>
        <thead className="text-left text-xs text-muted-foreground">
          <tr>
            <th scope="col" className="font-medium">
              {t("review.balanceWeek")}
            </th>
            {rows.map((row) => (
              <th key={row.roleId ?? "none"} scope="col" className="text-right font-medium">
                {row.name}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {weeks.map((week, i) => (
            <tr key={week}>
              <th scope="row" className="py-0.5 text-left font-normal">
                {editorDateLabel(week, locale)}
              </th>
              {rows.map((row) => (
                <td key={row.roleId ?? "none"} className="text-right tabular-nums">
                  {hours(minutesOf(perWeek[i], row.roleId, "planned"))}
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    </section>
  );
}

const WIDTH = 640;
const HEIGHT = 200;
const LEFT = 40;
const BOTTOM = 24;
const TOP = 8;

/** A nice step for the hour axis: 1, 2, 5 or 10 times a power of ten, giving at most five lines. */
function axisStep(maxHours: number): number {
  const rough = maxHours / 4;
  const power = 10 ** Math.floor(Math.log10(rough));
  return [1, 2, 5, 10].map((m) => m * power).find((step) => step >= rough) ?? 10 * power;
}

/** Stacked bars of planned hours, one per week, one segment per role; the table next to it carries the numbers. */
function BalanceChart({
  weeks,
  perWeek,
  rows,
  hours,
  locale,
}: {
  weeks: readonly string[];
  perWeek: readonly RoleMinutes[][];
  rows: readonly BalanceRow[];
  hours: (minutes: number) => string;
  locale: Locale;
}) {
  const totals = perWeek.map((week) => rows.reduce((sum, row) => sum + minutesOf(week, row.roleId, "planned"), 0));
  const maxHours = Math.max(1, ...totals.map((m) => m / 60));
  const step = axisStep(maxHours);
  const top = Math.ceil(maxHours / step) * step;
  const plotHeight = HEIGHT - TOP - BOTTOM;
  const y = (h: number) => TOP + plotHeight - (h / top) * plotHeight;
  const slot = (WIDTH - LEFT) / weeks.length;
  const barWidth = slot * 0.6;
  const ticks = Array.from({ length: Math.round(top / step) + 1 }, (_, i) => i * step);

  return (
    <div className="flex flex-col gap-2">
      <svg viewBox={`0 0 ${WIDTH} ${HEIGHT}`} className="h-auto w-full" aria-hidden="true" data-testid="balance-chart">
        {ticks.map((tick) => (
          <g key={tick}>
            <line x1={LEFT} x2={WIDTH} y1={y(tick)} y2={y(tick)} stroke="currentColor" strokeOpacity={0.15} />
            <text x={LEFT - 6} y={y(tick)} dy="0.32em" textAnchor="end" fontSize={11} fill="currentColor">
              {hours(tick * 60)}
            </text>
          </g>
        ))}
        {weeks.map((week, i) => {
          let base = 0;
          const x = LEFT + i * slot + (slot - barWidth) / 2;
          return (
            <g key={week} data-week={week}>
              {rows.map((row) => {
                const h = minutesOf(perWeek[i], row.roleId, "planned") / 60;
                if (h === 0) return null;
                const rect = (
                  <rect key={row.roleId ?? "none"} x={x} y={y(base + h)} width={barWidth} height={y(base) - y(base + h)} fill={row.color} data-role={row.roleId ?? ""} />
                );
                base += h;
                return rect;
              })}
              {i % 2 === weeks.length % 2 ? null : (
                <text x={x + barWidth / 2} y={HEIGHT - 6} textAnchor="middle" fontSize={11} fill="currentColor">
                  {editorDateLabel(week, locale)}
                </text>
              )}
            </g>
          );
        })}
      </svg>
      <ul className="flex flex-wrap gap-x-4 gap-y-1 text-xs" aria-hidden="true">
        {rows.map((row) => (
          <li key={row.roleId ?? "none"} className="flex items-center gap-1.5">
            <span className="size-2.5 rounded-sm" style={{ backgroundColor: row.color }} />
            {row.name}
          </li>
        ))}
      </ul>
    </div>
  );
}
