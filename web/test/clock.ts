import { afterEach, beforeEach, vi } from "vitest";

/**
 * Stops the clock at `now` for every test of the enclosing suite: `Date` reads `now` and stays there, whatever
 * the machine's clock does meanwhile (midnight passing, a clock faked from outside); timers stay real, so
 * waiting and user events work as usual.
 */
export function clockStoppedAt(now: Date): void {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["Date"], now });
  });
  afterEach(() => {
    vi.useRealTimers();
  });
}
