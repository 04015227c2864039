// Goals and dreams against the service: one list of ambitions told apart by their stage, with the
// fetchers, the query-options factory `ambitionsQueries` and the write hooks, on the collection kit of
// `@/core/collection`.

import { queryOptions, useMutation, type QueryClient } from "@tanstack/react-query";
import { collectionRequest, collectionWrite, requestJson } from "@/core/collection";
import { QueryRoot, rootKey } from "@/core/query-keys";

export const Stage = {
  dream: 0,
  active: 1,
  completed: 2,
  released: 3,
} as const;

export type Stage = (typeof Stage)[keyof typeof Stage];

/** A goal (stage Active, Completed or Released) or a dream (stage Dream). */
export interface Ambition {
  id: string;
  title: string;
  /** Markdown; null when empty. */
  description: string | null;
  stage: Stage;
  /** Local date, YYYY-MM-DD. */
  deadline: string | null;
  outcome: string | null;
  obstacle: string | null;
  plan: string | null;
  lifeRoleId: string | null;
  /** ISO 8601, compared as text. */
  createdAt: string;
  /** Set by the service when a goal is completed or let go. */
  completedAt: string | null;
}

/** The fields a write sends; the service keeps the id and the two times. */
export type AmbitionFields = Pick<
  Ambition,
  "title" | "description" | "stage" | "deadline" | "outcome" | "obstacle" | "plan" | "lifeRoleId"
>;

export type AmbitionChange = Partial<AmbitionFields>;

export const ambitionKeys = {
  all: rootKey(QueryRoot.ambitions),
};

const AmbitionFailure = {
  fetch: "Failed to fetch ambitions",
  create: "Failed to create ambition",
  update: "Failed to update ambition",
  delete: "Failed to delete ambition",
} as const;

type Raw = Record<string, unknown>;

const text = (value: unknown): string | null => (typeof value === "string" ? value : null);

function readStage(value: unknown): Stage {
  return value === 0 || value === 2 || value === 3 ? value : Stage.active;
}

function normalizeAmbition(raw: unknown): Ambition {
  const record: Raw = typeof raw === "object" && raw !== null ? (raw as Raw) : {};
  return {
    id: String(record.id ?? ""),
    title: text(record.title) ?? "",
    description: text(record.description),
    stage: readStage(record.stage),
    deadline: text(record.deadline),
    outcome: text(record.outcome),
    obstacle: text(record.obstacle),
    plan: text(record.plan),
    lifeRoleId: text(record.lifeRoleId),
    createdAt: text(record.createdAt) ?? "",
    completedAt: text(record.completedAt),
  };
}

/** The eight writable fields of a record, in the order the service documents them. */
function ambitionWriteBody(ambition: AmbitionFields): AmbitionFields {
  const { title, description, stage, deadline, outcome, obstacle, plan, lifeRoleId } = ambition;
  return { title, description, stage, deadline, outcome, obstacle, plan, lifeRoleId };
}

/** A new goal or dream: its typed text, trimmed, and nothing else. */
export function newAmbition(title: string, stage: Stage): AmbitionFields {
  return {
    title: title.trim(),
    description: null,
    stage,
    deadline: null,
    outcome: null,
    obstacle: null,
    plan: null,
    lifeRoleId: null,
  };
}

const ambitionPath = (id: string) => `/ambitions/${encodeURIComponent(id)}`;

export async function fetchAmbitions(signal?: AbortSignal): Promise<Ambition[]> {
  const raw = await requestJson("/ambitions", AmbitionFailure.fetch, { signal });
  return Array.isArray(raw) ? raw.map(normalizeAmbition) : [];
}

export async function createAmbition(fields: AmbitionFields): Promise<Ambition> {
  const body = ambitionWriteBody(fields);
  return normalizeAmbition(await requestJson("/ambitions", AmbitionFailure.create, { method: "POST", body }));
}

export async function updateAmbition(ambition: Ambition): Promise<Ambition> {
  const body = ambitionWriteBody(ambition);
  return normalizeAmbition(
    await requestJson(ambitionPath(ambition.id), AmbitionFailure.update, { method: "PUT", body }),
  );
}

/** Moves a goal or dream to the trash. */
export async function deleteAmbition(id: string): Promise<void> {
  await collectionRequest(ambitionPath(id), AmbitionFailure.delete, { method: "DELETE" });
}

export const ambitionsQueries = {
  all: () => queryOptions({ queryKey: ambitionKeys.all, queryFn: ({ signal }) => fetchAmbitions(signal) }),
};

/** The ambition with this id in the cached list, with the changes of running writes already in it. */
export function cachedAmbition(client: QueryClient, id: string): Ambition | undefined {
  return client.getQueryData<Ambition[]>(ambitionKeys.all)?.find((ambition) => ambition.id === id);
}

const AMBITIONS = "ambitions";

/**
 * Mutation options of the ambition writes. A create shows once the list has been fetched again (the
 * service gives the id). An update (the whole record with a change applied) shows in the cached list at
 * once and gets the old copy back when the service refuses it; the list is fetched again once the last
 * of several quick changes has ended. A delete waits for the service.
 */
export const ambitionMutations = {
  create: () => collectionWrite({ collection: AMBITIONS, stale: "ambitionCreate", run: createAmbition }),
  update: () =>
    collectionWrite({
      collection: AMBITIONS,
      stale: "ambitionUpdate",
      run: updateAmbition,
      optimistic: {
        touches: [ambitionKeys.all],
        apply: (client, ambition: Ambition) =>
          client.setQueryData<Ambition[]>(ambitionKeys.all, (list) =>
            list?.map((a) => (a.id === ambition.id ? ambition : a)),
          ),
      },
    }),
  delete: () => collectionWrite({ collection: AMBITIONS, stale: "ambitionDelete", run: deleteAmbition }),
};

export const useCreateAmbition = () => useMutation(ambitionMutations.create());
export const useUpdateAmbition = () => useMutation(ambitionMutations.update());
export const useDeleteAmbition = () => useMutation(ambitionMutations.delete());
