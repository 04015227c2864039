// The roots of the query cache and what each kind of write makes stale.
//
// Every cached query's key begins with the name of its collection; marking a root stale marks every
// query under it. A collection builds its own keys below its root and never imports another
// collection's keys: what one write makes stale elsewhere is written once, in `STALE_AFTER`.
//
// Adding a collection: one line in `QueryRoot`, one line per kind of its writes in `STALE_AFTER`.

import type { QueryClient } from "@tanstack/react-query";

export const QueryRoot = {
  /** A week's calendar and a week's tasks. */
  week: "week",
  /** The tasks of roles and projects, by role or "all" and options. The key string is the one saved caches
   * hold, so it stays as it is. */
  roleTasks: "role-goals",
  /** The roles, all or for one week. */
  roles: "roles",
  /** Goals and dreams. */
  ambitions: "ambitions",
  projects: "projects",
  /** The tags and a tag's items (tasks and notes among them). */
  tags: "tags",
  notes: "notes",
  trash: "trash",
  /** The assistant keys. */
  tokens: "tokens",
  /** The signed-in devices of the account. */
  devices: "devices",
  /** Yearly dates (birthdays, anniversaries, memorials). */
  dates: "dates",
  /** The weekly reviews: the list and each week's review. */
  reviews: "reviews",
} as const;

export type QueryRoot = (typeof QueryRoot)[keyof typeof QueryRoot];

/** The key that every query of a collection begins with. */
export function rootKey<R extends QueryRoot>(root: R): readonly [R] {
  return [root];
}

const { week, roleTasks, roles, ambitions, projects, tags, notes, trash } = QueryRoot;

/**
 * Which roots each kind of write makes stale. A task's change shows in the week and role lists and in the
 * tag pages; deleting a role moves its tasks, projects, goals and notes to the trash.
 */
export const STALE_AFTER = {
  taskChange: [week, roleTasks, tags],
  taskDelete: [week, roleTasks, tags, trash],
  roleCreate: [roles],
  roleUpdate: [roles],
  roleDelete: [roles, week, roleTasks, projects, ambitions, notes, trash, tags],
  ambitionCreate: [ambitions],
  ambitionUpdate: [ambitions],
  ambitionDelete: [ambitions, trash],
  reviewSave: [QueryRoot.reviews],
  /** Tag counts and a tag's items include notes. */
  noteWrite: [notes, tags],
  /** Roles carry project summaries, tasks and notes show project names: a project write refreshes everything. */
  projectCreate: Object.values(QueryRoot),
  projectUpdate: Object.values(QueryRoot),
  projectReorder: Object.values(QueryRoot),
  projectDelete: Object.values(QueryRoot),
  tagCreate: [tags],
  tagUpdate: [tags],
  /** A deleted tag leaves the tasks and notes that carried it. */
  tagDelete: [tags, week, roleTasks, notes, trash],
  tokenCreate: [QueryRoot.tokens],
  tokenRevoke: [QueryRoot.tokens],
  deviceSignOut: [QueryRoot.devices],
  /** A record back from the trash shows again wherever it belongs: every collection is fetched anew. */
  trashRestore: Object.values(QueryRoot),
  trashPurge: [trash],
  /**
   * A date's write can make the service create, change or leave reminder tasks, which show in the week,
   * the lists and the tag pages; a deleted date goes to the trash. Hiding or showing one year only
   * changes the date itself.
   */
  dateCreate: [QueryRoot.dates, week, roleTasks, tags],
  dateUpdate: [QueryRoot.dates, week, roleTasks, tags],
  dateDelete: [QueryRoot.dates, week, roleTasks, tags, trash],
  dateHide: [QueryRoot.dates],
  dateShow: [QueryRoot.dates],
} as const satisfies Record<string, readonly QueryRoot[]>;

export type WriteKind = keyof typeof STALE_AFTER;

/** The roots one or more kinds of write make stale, each once, in table order. */
function staleRootsOf(kinds: Iterable<WriteKind>): QueryRoot[] {
  const roots = new Set<QueryRoot>();
  for (const kind of kinds) for (const root of STALE_AFTER[kind]) roots.add(root);
  return [...roots];
}

/** Marks every query under the roots that these writes make stale; the ones on screen refetch. */
export async function markStaleAfter(client: QueryClient, kinds: Iterable<WriteKind>): Promise<void> {
  await Promise.all(staleRootsOf(kinds).map((root) => client.invalidateQueries({ queryKey: rootKey(root) })));
}
