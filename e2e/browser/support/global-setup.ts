import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { TestProject } from "vitest/node";
import { freePort } from "./ports";

declare module "vitest" {
  export interface ProvidedContext {
    /** Port the web build of this run talks to; browser suites start the service on it. */
    servicePort: number;
    /** Scratch directory of this run: the web build goes here (made on first use). */
    runDir: string;
  }
}

/** Picks the service port and a scratch directory once per run; the web build is made lazily. */
export default async function setup(project: TestProject) {
  const runDir = mkdtempSync(join(tmpdir(), "orbela-e2e-"));
  project.provide("servicePort", await freePort());
  project.provide("runDir", runDir);
  return () => {
    if (!process.env.ORBELA_E2E_KEEP) rmSync(runDir, { recursive: true, force: true });
  };
}
