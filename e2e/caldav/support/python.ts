import { execFile } from "node:child_process";
import { resolve } from "node:path";
import { promisify } from "node:util";

const run = promisify(execFile);

/** Debian's interpreter, whose packages hold the CalDAV client (not a Python of the user's own). */
export const SYSTEM_PYTHON = "/usr/bin/python3";

export type DavLogin = {
  url: string;
  user: string;
  password: string;
};

/** Runs a command of the CalDAV client driver and gives the JSON it printed. */
export async function caldavClient<T>(command: string, args: DavLogin & Record<string, unknown>): Promise<T> {
  const script = resolve(import.meta.dirname, "caldav_client.py");
  try {
    const { stdout } = await run(SYSTEM_PYTHON, ["-B", script, command, JSON.stringify(args)], { timeout: 60_000 });
    return JSON.parse(stdout) as T;
  } catch (failure) {
    const { stderr, stdout } = failure as { stderr?: string; stdout?: string };
    throw new Error(`caldav_client.py ${command} failed: ${String(failure)}\n${stdout ?? ""}\n${stderr ?? ""}`);
  }
}
