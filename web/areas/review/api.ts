// The weekly reviews against the service: fetchers, the query-options factory `reviewQueries` and the
// save, on the collection kit of `@/core/collection`.

import { queryOptions, useMutation } from "@tanstack/react-query";
import { collectionWrite, requestJson } from "@/core/collection";
import { QueryRoot, rootKey } from "@/core/query-keys";

/** The review of one week: a Markdown text (blank counts as empty). */
export interface Review {
  /** Date key of the week's Monday. */
  weekKey: string;
  text: string;
}

const ReviewFailure = {
  fetchReviews: "Failed to fetch reviews",
  fetchReview: "Failed to fetch review",
  saveReview: "Failed to save review",
} as const;

const reviewKeys = {
  all: rootKey(QueryRoot.reviews),
  list: () => [QueryRoot.reviews, "list"] as const,
  week: (weekKey: string) => [QueryRoot.reviews, "week", weekKey] as const,
};

function readReview(raw: unknown, weekKey = ""): Review {
  const record = typeof raw === "object" && raw !== null ? (raw as Record<string, unknown>) : {};
  return {
    weekKey: typeof record.weekKey === "string" ? record.weekKey : weekKey,
    text: typeof record.text === "string" ? record.text : "",
  };
}

const reviewPath = (weekKey: string) => `/reviews/${encodeURIComponent(weekKey)}`;

export async function fetchReviews(signal?: AbortSignal): Promise<Review[]> {
  const raw = await requestJson("/reviews", ReviewFailure.fetchReviews, { signal });
  return Array.isArray(raw) ? raw.map((item) => readReview(item)) : [];
}

export async function fetchReview(weekKey: string, signal?: AbortSignal): Promise<Review> {
  return readReview(await requestJson(reviewPath(weekKey), ReviewFailure.fetchReview, { signal }), weekKey);
}

/** Saves the week's text; the role ratings are always sent empty. */
export async function saveReview({ weekKey, text }: Review): Promise<Review> {
  const body = { text, roleRatings: [] };
  return readReview(await requestJson(reviewPath(weekKey), ReviewFailure.saveReview, { method: "PUT", body }), weekKey);
}

export const reviewQueries = {
  all: () => queryOptions({ queryKey: reviewKeys.list(), queryFn: ({ signal }) => fetchReviews(signal) }),
  week: (weekKey: string) =>
    queryOptions({ queryKey: reviewKeys.week(weekKey), queryFn: ({ signal }) => fetchReview(weekKey, signal) }),
};

/** The save: its answer replaces the week's cached review, and the list is fetched again. */
export function reviewSave() {
  const write = collectionWrite({ collection: "reviews", stale: "reviewSave", run: saveReview });
  return {
    ...write,
    onSuccess: (...args: Parameters<NonNullable<typeof write.onSuccess>>) => {
      const [saved, , , { client }] = args;
      client.setQueryData(reviewKeys.week(saved.weekKey), saved);
    },
  };
}

export const useSaveReview = () => useMutation(reviewSave());
