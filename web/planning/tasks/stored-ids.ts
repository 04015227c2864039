// The stored ids of bindings still being created. A new binding shows at once under a "temp-N"
// placeholder; a change made to it before the service has answered waits here for the stored id and is
// sent to it, so that no request ever carries a placeholder id.

import { isPlaceholderBinding } from "./task";

/** The stored id each placeholder gets, or null when its creation failed. */
const storedIds = new Map<string, Promise<string | null>>();

/** A placeholder's creation, settled by the write that carries it. */
export interface PendingCreation {
  settle(storedId: string | null): void;
}

/** Notes that `placeholderId` is being created; the write that creates it settles the answer. */
export function notePendingCreation(placeholderId: string): PendingCreation {
  let settle!: (storedId: string | null) => void;
  storedIds.set(
    placeholderId,
    new Promise<string | null>((resolve) => {
      settle = resolve;
    }),
  );
  return { settle };
}

/** The failures of changes whose binding was never created: the creation's own rollback already undid them. */
const lostCreations = new WeakSet<object>();

export function isLostCreation(error: unknown): boolean {
  return typeof error === "object" && error !== null && lostCreations.has(error);
}

/**
 * The id to send for a binding: a stored id as it is, a placeholder's stored id once its creation has
 * answered. A placeholder whose creation failed (or that this page never created) rejects with `failure`.
 */
export async function storedBindingId(bindingId: string, failure: string): Promise<string> {
  if (!isPlaceholderBinding({ id: bindingId })) return bindingId;
  const stored = await storedIds.get(bindingId);
  if (!stored) {
    const error = new Error(failure);
    lostCreations.add(error);
    throw error;
  }
  return stored;
}
