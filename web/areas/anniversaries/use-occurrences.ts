import { useQuery } from "@tanstack/react-query";
import { useMemo } from "react";
import { dateKeyOf } from "@/planning/calendar";
import { listOccurrences, occurrencesInRange, type Anniversary, type Occurrence } from "./anniversary";
import { datesQueries } from "./api";

const NO_DATES: readonly Anniversary[] = [];

/** The occurrences (not hidden) between two days, both included, from the cached dates. */
export function useOccurrencesInRange(first: Date, last: Date): Occurrence[] {
  const dates = useQuery(datesQueries.all()).data ?? NO_DATES;
  const from = dateKeyOf(first);
  const to = dateKeyOf(last);
  // eslint-disable-next-line react-hooks/exhaustive-deps -- the days are read through their keys
  return useMemo(() => occurrencesInRange(dates, first, last), [dates, from, to]);
}

/** The occurrences the task lists show among their days: from today to 30 days ahead. */
export function useListOccurrences(now: Date): Occurrence[] {
  const dates = useQuery(datesQueries.all()).data ?? NO_DATES;
  const today = dateKeyOf(now);
  // eslint-disable-next-line react-hooks/exhaustive-deps -- today is read through its key
  return useMemo(() => listOccurrences(dates, now), [dates, today]);
}
