// What the week screen reads: the week's calendar and roles, and what follows from them (the bindings
// sorted into the grid and the all-day row, the start hour, the planned hours, the days and their
// dates). The week on screen is the first screen: its paint is marked.

import { keepPreviousData, useQuery } from "@tanstack/react-query";
import { useEffect, useMemo } from "react";
import { rolesQueries, roleColorOrDefault, type Role } from "@/areas/roles";
import { markFirstScreenOnPaint, markFirstScreenPainted } from "@/core/first-screen";
import { addDays, dayOffset, isShowableDateParam, mondayOf, parseDateKey } from "../calendar";
import { useWeekCalendar, type Task } from "@/planning/tasks";
import { useWeekDates } from "./all-day-row";
import { FIRST_TASK_TIMING } from "./binding-block";
import { sortWeekBindings, startHourOf } from "./layout";
import { plannedMinutesByDay, plannedMinutesByRole } from "./planned-hours";

const NO_TASKS: readonly Task[] = [];
const NO_ROLES: readonly Role[] = [];

/** `dateParam`: the address's `date`, whose day leads the grid when it lies in the week. */
export function useWeekData(weekKey: string, now: Date, dateParam: string | undefined) {
  const calendar = useWeekCalendar(weekKey);
  const rolesQuery = useQuery({ ...rolesQueries.activeFor(weekKey), placeholderData: keepPreviousData });
  const tasks = calendar.data ?? NO_TASKS;
  const roles = rolesQuery.data ?? NO_ROLES;

  const weekShown = calendar.data !== undefined || calendar.isError;
  // With tasks, the paint of a task's text; an empty week or a failed read, the frame that shows it.
  const hasBlocks = tasks.length > 0;
  useEffect(() => {
    if (!weekShown) return;
    if (!hasBlocks) return markFirstScreenPainted();
    return markFirstScreenOnPaint(FIRST_TASK_TIMING);
  }, [weekShown, hasBlocks]);

  const roleColors = useMemo(() => new Map(roles.map((role) => [role.id, roleColorOrDefault(role.color)])), [roles]);
  const sorted = useMemo(() => sortWeekBindings(tasks, weekKey), [tasks, weekKey]);
  const startHour = useMemo(() => startHourOf(sorted.timed), [sorted]);
  const plannedByDay = useMemo(() => plannedMinutesByDay(sorted.timed), [sorted]);
  const roleLoad = useMemo(() => plannedMinutesByRole(sorted.timed, roles.map((role) => role.id)), [sorted, roles]);
  const placedTaskIds = useMemo(
    () => new Set([...sorted.timed, ...sorted.allDay.flat()].map((item) => item.task.id)),
    [sorted],
  );

  const monday = useMemo(() => mondayOf(parseDateKey(weekKey)), [weekKey]);
  const days = useMemo(() => [0, 1, 2, 3, 4, 5, 6].map((i) => addDays(monday, i)), [monday]);
  const weekDates = useWeekDates(days);
  const todayOffset = dayOffset(monday, now);
  const todayIndex = todayOffset >= 0 && todayOffset <= 6 ? todayOffset : null;
  const focusIndex = useMemo(() => {
    if (!isShowableDateParam(dateParam)) return null;
    const offset = dayOffset(monday, parseDateKey(dateParam));
    return offset >= 0 && offset <= 6 ? offset : null;
  }, [dateParam, monday]);

  return { calendar, tasks, roles, roleColors, sorted, startHour, plannedByDay, roleLoad, placedTaskIds, days, weekDates, todayIndex, focusIndex };
}
