/**
 * Typed client of the desktop host's bridge, the global `window.__ORBELA_HOST__` that the host
 * injects before the page's own scripts. Outside the desktop host every call rejects with a
 * `HostError` of kind "unavailable".
 */

export type HostErrorKind = "invalid" | "refused" | "unsupported" | "failed" | "unavailable";

export class HostError extends Error {
  readonly kind: HostErrorKind;
  constructor(kind: HostErrorKind, message: string) {
    super(message);
    this.name = "HostError";
    this.kind = kind;
  }
}

/** What the host injects. */
export interface HostGlobal {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  register(callback: (payload: unknown) => void): number;
  unregister(id: number): void;
  deliver(id: number, payload: unknown): void;
}

const KINDS: readonly HostErrorKind[] = ["invalid", "refused", "unsupported", "failed", "unavailable"];

function hostGlobal(): HostGlobal {
  const host = typeof window === "undefined" ? undefined : (window.__ORBELA_HOST__ as HostGlobal | undefined);
  if (!host || typeof host.invoke !== "function") {
    throw new HostError("unavailable", "Not running inside the desktop host");
  }
  return host;
}

function toHostError(error: unknown): HostError {
  if (error instanceof HostError) return error;
  const { kind, message } = (error ?? {}) as { kind?: unknown; message?: unknown };
  return new HostError(
    KINDS.includes(kind as HostErrorKind) ? (kind as HostErrorKind) : "failed",
    typeof message === "string" ? message : String(error),
  );
}

/** Runs a host operation with JSON arguments; resolves with its JSON result. */
export async function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return (await hostGlobal().invoke(command, args)) as T;
  } catch (error) {
    throw toHostError(error);
  }
}

// ---- Events -----------------------------------------------------------------------------------

export interface HostEvent<T> {
  event: string;
  id: number;
  payload: T;
}

export type UnlistenFn = () => Promise<void>;

/**
 * Listens to a host event. Resolves with the function that stops listening once the host has
 * registered the listener; rejects (and registers nothing) when it refuses.
 */
export async function listen<T>(event: string, handler: (event: HostEvent<T>) => void): Promise<UnlistenFn> {
  const host = (() => {
    try {
      return hostGlobal();
    } catch (error) {
      throw toHostError(error);
    }
  })();
  const id = host.register((payload) => handler(payload as HostEvent<T>));
  try {
    await invoke("event.listen", { event, handler: id });
  } catch (error) {
    host.unregister(id);
    throw error;
  }
  let listening = true;
  return async () => {
    if (!listening) return;
    listening = false;
    host.unregister(id);
    await invoke("event.unlisten", { event, handler: id });
  };
}

/** Sends an event to every listener, in every window. */
export function emit(event: string, payload?: unknown): Promise<void> {
  return invoke("event.emit", { event, payload: payload ?? null });
}

/** Sends an event to the listeners of one window. */
export function emitTo(target: string, event: string, payload?: unknown): Promise<void> {
  return invoke("event.emitTo", { target, event, payload: payload ?? null });
}

// ---- Channels ---------------------------------------------------------------------------------

/**
 * An ordered stream from the host for the duration of one operation: pass it as an argument and
 * receive the host's messages in the order it sent them.
 */
export class Channel<T> {
  readonly id: number;
  private next = 0;
  private readonly early = new Map<number, T>();
  private readonly host: HostGlobal;

  constructor(private readonly onMessage: (message: T) => void) {
    try {
      this.host = hostGlobal();
    } catch (error) {
      throw toHostError(error);
    }
    this.id = this.host.register((frame) => this.receive(frame as { index: number; message: T }));
  }

  private receive({ index, message }: { index: number; message: T }) {
    if (index < this.next) return;
    this.early.set(index, message);
    while (this.early.has(this.next)) {
      const due = this.early.get(this.next) as T;
      this.early.delete(this.next);
      this.next += 1;
      this.onMessage(due);
    }
  }

  /** Stops receiving. */
  close(): void {
    this.host.unregister(this.id);
    this.early.clear();
  }

  /** How a channel travels in the arguments of an operation. */
  toJSON(): { $channel: number } {
    return { $channel: this.id };
  }
}

// ---- Resources --------------------------------------------------------------------------------

/** Releases a native object that the host handed out by number. */
export function closeResource(rid: number): Promise<void> {
  return invoke("resources.close", { rid });
}
