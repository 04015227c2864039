import { execFile } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

/** The summaries of the VEVENTs and VTODOs in one iCalendar text, lines unfolded and values unescaped. */
export function summaries(ics: string): string[] {
  const unfolded = ics.replace(/\r?\n[ \t]/g, "");
  return [...unfolded.matchAll(/^SUMMARY(?:;[^:\r\n]*)?:(.*)$/gm)].map((m) => m[1].replace(/\\([,;\\])/g, "$1").replace(/\\n/gi, "\n").trim());
}

export interface Mirror {
  /** Runs discovery (creating the local folders) and one sync, failing on any error the program reports. */
  sync(): Promise<void>;
  /** The summaries found in the local copy of one collection ("events", "tasks"), sorted. */
  local(collection: string): string[];
  dispose(): void;
}

/**
 * vdirsyncer between the service's calendars, found from the bare origin, and folders of .ics files, with a
 * configuration written for this test only.
 */
export function vdirsyncerMirror(origin: string, user: string, password: string): Mirror {
  const dir = mkdtempSync(join(tmpdir(), "orbela-vdirsyncer-"));
  const files = join(dir, "calendars");
  mkdirSync(files);
  const config = join(dir, "config");
  const quote = (text: string) => JSON.stringify(text);
  writeFileSync(
    config,
    [
      "[general]",
      `status_path = ${quote(join(dir, "status"))}`,
      "",
      "[pair orbela]",
      'a = "orbela_local"',
      'b = "orbela_remote"',
      'collections = ["from b"]',
      'conflict_resolution = "b wins"',
      "",
      "[storage orbela_local]",
      'type = "filesystem"',
      `path = ${quote(files)}`,
      'fileext = ".ics"',
      "",
      "[storage orbela_remote]",
      'type = "caldav"',
      `url = ${quote(origin)}`,
      `username = ${quote(user)}`,
      `password = ${quote(password)}`,
      "",
    ].join("\n"),
  );
  const vdirsyncer = (...args: string[]) =>
    new Promise<void>((resolve, reject) => {
      const child = execFile("vdirsyncer", ["-c", config, ...args], { timeout: 120_000 }, (failure, stdout, stderr) => {
        // vdirsyncer reports some failures only in its output, with a zero exit.
        if (failure || /^error:/im.test(stderr)) reject(new Error(`vdirsyncer ${args.join(" ")}: ${String(failure)}\n${stdout}\n${stderr}`));
        else resolve();
      });
      // Any question it asks (create a missing local collection?) is answered yes.
      child.stdin?.end("y\ny\ny\ny\n");
    });
  let discovered = false;
  return {
    async sync() {
      if (!discovered) {
        await vdirsyncer("discover", "orbela");
        discovered = true;
      }
      await vdirsyncer("sync", "orbela");
    },
    local(collection) {
      const folder = join(files, collection);
      return readdirSync(folder)
        .filter((name) => name.endsWith(".ics"))
        .flatMap((name) => summaries(readFileSync(join(folder, name), "utf8")))
        .sort();
    },
    dispose() {
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
