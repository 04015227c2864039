// The rules that keep a cached list right while some writes of its collection still wait for the
// service. The rule that applies one write to the list is the collection's own; the same rule changes the
// list when the write is issued, is applied again over every list fetched while the write waits (in the
// order the writes were issued), and over an answer that arrives while later writes of the same record
// wait — so an answer that left before a local change never hides that change.

/** A write as it waits in its collection's queue: the action named in its key, and its input. */
export interface PendingWrite {
  action: string;
  input: unknown;
}

/** Applies one write to a list, returning the new list. */
export type ApplyWrite<T, W> = (list: T[], write: W) => T[];

/** The list with every pending write applied over it, in the order they were issued; `list` is kept as it is. */
export function replayPending<T, W>(list: readonly T[], pending: readonly W[], apply: ApplyWrite<T, W>): T[] {
  return pending.reduce<T[]>((result, write) => apply(result, write), [...list]);
}

export interface AnswerRules<T, W> {
  idOf: (record: T) => string;
  /** The record a write changes once that record exists; null for a write that does not apply over an answer. */
  changes: (write: W) => string | null;
  apply: ApplyWrite<T, W>;
}

/**
 * The list once the service has answered a write with the stored record: the answer takes the record's
 * place, and the writes of that record issued after it and still pending are applied over it again.
 */
export function settleAnswer<T, W>(list: readonly T[], answer: T, later: readonly W[], rules: AnswerRules<T, W>): T[] {
  const id = rules.idOf(answer);
  const replaced = list.map((record) => (rules.idOf(record) === id ? answer : record));
  return replayPending(
    replaced,
    later.filter((write) => rules.changes(write) === id),
    rules.apply,
  );
}
