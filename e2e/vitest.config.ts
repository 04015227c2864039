import { defineConfig } from "vitest/config";

// End-to-end suites start real programs (the service, Chromium, the desktop window): one file at a time,
// with generous time limits, so the two shared cores are not oversubscribed.
export default defineConfig({
  test: {
    include: ["browser/**/*.test.ts", "desktop/**/*.test.ts", "mcp/**/*.test.ts", "caldav/**/*.test.ts"],
    pool: "forks",
    fileParallelism: false,
    maxWorkers: 1,
    testTimeout: 180_000,
    hookTimeout: 300_000,
    teardownTimeout: 60_000,
    // A failed test runs once more, so one timing accident on a loaded two-core machine does not sink a whole
    // run; a real fault fails both times, and the report marks every test that needed the second run.
    retry: 1,
    globalSetup: ["./browser/support/global-setup.ts"],
    reporters: ["default"],
  },
});
