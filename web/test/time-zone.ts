import { afterAll, beforeAll } from "vitest";

/**
 * Runs the enclosing suite in the time zone `zone`: Date and the Intl formatters created from then on follow
 * the process's TZ. Formatters a module has already cached keep the zone they were made in, so a file that
 * formats should call this at its top level.
 */
export function inTimeZone(zone: string): void {
  let saved: string | undefined;
  beforeAll(() => {
    saved = process.env.TZ;
    process.env.TZ = zone;
  });
  afterAll(() => {
    if (saved === undefined) delete process.env.TZ;
    else process.env.TZ = saved;
  });
}
