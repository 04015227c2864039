// The dates collection against the service: fetchers, the query-options factory `datesQueries` and the
// write hooks, on the collection kit of `@/core/collection`.

import { queryOptions, useMutation, type QueryClient } from "@tanstack/react-query";
import { collectionRequest, collectionWrite, requestJson } from "@/core/collection";
import { QueryRoot, rootKey } from "@/core/query-keys";
import { formOf, type Anniversary, type AnniversaryForm } from "./anniversary";

const datesKeys = {
  all: rootKey(QueryRoot.dates),
};

const DateFailure = {
  fetchDates: "Failed to fetch anniversaries",
  createDate: "Failed to create anniversary",
  updateDate: "Failed to update anniversary",
  deleteDate: "Failed to delete anniversary",
  hideYear: "Failed to hide occurrence",
  showYear: "Failed to show occurrence",
} as const;

type Raw = Record<string, unknown>;

const isRecord = (value: unknown): value is Raw => typeof value === "object" && value !== null && !Array.isArray(value);

/** A date as the service sent it, with missing lists read as empty. */
function normalizeAnniversary(raw: unknown): Anniversary {
  const record = isRecord(raw) ? raw : {};
  const date = record as unknown as Anniversary;
  return {
    ...date,
    year: typeof record.year === "number" ? record.year : null,
    note: typeof record.note === "string" ? record.note : null,
    lifeRoleId: typeof record.lifeRoleId === "string" ? record.lifeRoleId : null,
    tasks: Array.isArray(record.tasks) ? (record.tasks as Anniversary["tasks"]) : [],
    hiddenYears: Array.isArray(record.hiddenYears) ? (record.hiddenYears as number[]) : [],
  };
}

const datePath = (id: string) => `/anniversaries/${encodeURIComponent(id)}`;
const hiddenPath = (id: string, year: number) => `${datePath(id)}/hidden/${year}`;

async function fetchDates(signal?: AbortSignal): Promise<Anniversary[]> {
  const raw = await requestJson("/anniversaries", DateFailure.fetchDates, { signal });
  return Array.isArray(raw) ? raw.map(normalizeAnniversary) : [];
}

async function createDate(form: AnniversaryForm): Promise<Anniversary> {
  const body = formOf(form);
  return normalizeAnniversary(await requestJson("/anniversaries", DateFailure.createDate, { method: "POST", body }));
}

async function updateDate({ id, form }: { id: string; form: AnniversaryForm }): Promise<Anniversary> {
  const body = formOf(form);
  return normalizeAnniversary(await requestJson(datePath(id), DateFailure.updateDate, { method: "PUT", body }));
}

/** Moves a date to the trash; the tasks it already created stay. */
async function deleteDate(id: string): Promise<void> {
  await collectionRequest(datePath(id), DateFailure.deleteDate, { method: "DELETE" });
}

export interface YearOf {
  id: string;
  year: number;
}

async function hideYear({ id, year }: YearOf): Promise<void> {
  await collectionRequest(hiddenPath(id, year), DateFailure.hideYear, { method: "PUT" });
}

async function showYear({ id, year }: YearOf): Promise<void> {
  await collectionRequest(hiddenPath(id, year), DateFailure.showYear, { method: "DELETE" });
}

export const datesQueries = {
  all: () => queryOptions({ queryKey: datesKeys.all, queryFn: ({ signal }) => fetchDates(signal) }),
};

const DATES = "dates";

/** Puts one year in or out of a cached date's hidden years at once. */
function editHidden(hidden: boolean) {
  return (client: QueryClient, { id, year }: YearOf) =>
    client.setQueryData<Anniversary[]>(datesKeys.all, (list) =>
      list?.map((date) =>
        date.id !== id
          ? date
          : { ...date, hiddenYears: hidden ? [...new Set([...date.hiddenYears, year])] : date.hiddenYears.filter((y) => y !== year) },
      ),
    );
}

/**
 * The date writes. Create, update and delete refresh the dates and the task lists once they succeed (the
 * service makes, changes or leaves reminder tasks); hiding and showing a year show at once in the cached
 * dates and roll back when the service refuses.
 */
const dateMutations = {
  createDate: () => collectionWrite({ collection: DATES, stale: "dateCreate", run: createDate }),
  updateDate: () => collectionWrite({ collection: DATES, stale: "dateUpdate", run: updateDate }),
  deleteDate: () => collectionWrite({ collection: DATES, stale: "dateDelete", run: deleteDate }),
  hideYear: () =>
    collectionWrite({
      collection: DATES,
      stale: "dateHide",
      run: hideYear,
      optimistic: { touches: [datesKeys.all], apply: editHidden(true) },
    }),
  showYear: () =>
    collectionWrite({
      collection: DATES,
      stale: "dateShow",
      run: showYear,
      optimistic: { touches: [datesKeys.all], apply: editHidden(false) },
    }),
};

export const useCreateDate = () => useMutation(dateMutations.createDate());
export const useUpdateDate = () => useMutation(dateMutations.updateDate());
export const useDeleteDate = () => useMutation(dateMutations.deleteDate());
export const useHideYear = () => useMutation(dateMutations.hideYear());
export const useShowYear = () => useMutation(dateMutations.showYear());
