/**
 * The session could not be renewed. Also the quiet error kind: queries never retry it and the
 * failure toast never reports it, so a screen that shows a failure in its own words may throw it.
 */
export class SessionExpiredError extends Error {
  constructor() {
    super("Session expired");
    this.name = "SessionExpiredError";
  }
}

/** The network step failed or ran past the time limit; the cause is the underlying error. */
export class ServerUnreachableError extends Error {
  constructor(cause?: unknown) {
    super("Server unreachable", { cause });
    this.name = "ServerUnreachableError";
  }
}

export function isServerUnreachable(error: unknown): error is ServerUnreachableError {
  return error instanceof ServerUnreachableError;
}

export function isSessionExpired(error: unknown): error is SessionExpiredError {
  return error instanceof SessionExpiredError;
}

/** True for the error a fetch rejects with when its caller's signal aborts it. */
export function isAbortError(error: unknown): boolean {
  return error instanceof Error && error.name === "AbortError";
}
