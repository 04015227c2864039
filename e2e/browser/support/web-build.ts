import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const webRoot = resolve(dirname(fileURLToPath(import.meta.url)), "../../../web");

/**
 * The real web build, made once per run for the given service port (the API base URL is fixed at
 * build time). Suites run one after another, so the first one builds and the rest reuse it. With
 * `apiBaseUrl` "/api" the build talks to whatever origin serves it, on any port.
 */
export function ensureWebBuild(runDir: string, servicePort: number, apiBaseUrl = `http://127.0.0.1:${servicePort}/api`): string {
  const outDir = join(runDir, apiBaseUrl.startsWith("/") ? "web-relative" : `web-${servicePort}`);
  if (existsSync(join(outDir, "index.html"))) return outDir;
  execFileSync(join(webRoot, "node_modules/.bin/vite"), ["build", "--outDir", outDir, "--emptyOutDir", "--logLevel", "warn"], {
    cwd: webRoot,
    env: { ...process.env, VITE_API_BASE_URL: apiBaseUrl },
    stdio: ["ignore", "inherit", "inherit"],
  });
  return outDir;
}
