import type { Mutation, QueryClient } from "@tanstack/react-query";

export type FailureSnapshot = { kind: "save" | "load"; detail: string } | null;

type Listener = () => void;

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === "string" ? error : "Request failed";
}

/**
 * Remembers the failed loads and saves that the failure toast reports. A save failure hides a load
 * failure until it is resolved or dismissed. Session expiry is never tracked.
 */
export class RequestFailureTracker {
  saveFailure: string | null = null;
  loadFailure: string | null = null;
  readonly failedMutations = new Set<Mutation<unknown, unknown, unknown, unknown>>();
  private snapshot: FailureSnapshot = null;
  private readonly listeners = new Set<Listener>();
  private readonly isQuiet: (error: unknown) => boolean;

  constructor(isQuiet: (error: unknown) => boolean) {
    this.isQuiet = isQuiet;
  }

  subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  current = (): FailureSnapshot => this.snapshot;

  queryFailed(error: unknown): void {
    if (this.isQuiet(error)) return;
    this.loadFailure = messageOf(error);
    this.publish();
  }

  querySucceeded(client: QueryClient): void {
    if (this.loadFailure === null) return;
    const stillFailing = client.getQueryCache().findAll({ type: "active", predicate: (q) => q.state.status === "error" });
    if (stillFailing.length > 0) return;
    this.loadFailure = null;
    this.publish();
  }

  mutationFailed(mutation: Mutation<unknown, unknown, unknown, unknown>, error: unknown): void {
    if (this.isQuiet(error)) return;
    this.failedMutations.add(mutation);
    this.saveFailure = messageOf(error);
    this.publish();
  }

  mutationSucceeded(mutation: Mutation<unknown, unknown, unknown, unknown>): void {
    this.failedMutations.delete(mutation);
    if (this.saveFailure !== null && this.failedMutations.size === 0) {
      this.saveFailure = null;
      this.publish();
    }
  }

  dismiss = (): void => {
    this.failedMutations.clear();
    this.saveFailure = null;
    this.loadFailure = null;
    this.publish();
  };

  /** Runs every failed write again with its own input, then refetches the failed queries on screen. */
  retry = (client: QueryClient): void => {
    const writes = [...this.failedMutations];
    this.dismiss();
    for (const mutation of writes) {
      mutation.execute(mutation.state.variables).catch(() => {
        // A new failure is tracked through the cache's error notification.
      });
    }
    void client.refetchQueries({ type: "active", predicate: (q) => q.state.status === "error" });
  };

  private publish(): void {
    const next: FailureSnapshot =
      this.saveFailure !== null
        ? { kind: "save", detail: this.saveFailure }
        : this.loadFailure !== null
          ? { kind: "load", detail: this.loadFailure }
          : null;
    const previous = this.snapshot;
    if (previous?.kind === next?.kind && previous?.detail === next?.detail) return;
    this.snapshot = next;
    for (const listener of this.listeners) listener();
  }
}
