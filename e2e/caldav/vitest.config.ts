import { resolve } from "node:path";
import { defineConfig } from "vitest/config";
import base from "../vitest.config";

// The CalDAV clients' suite on its own, with the settings of every end-to-end suite:
//   cd e2e && BUILD_DIR=$PWD/../build npx vitest run --config caldav/vitest.config.ts
export default defineConfig({
  ...base,
  test: { ...base.test, root: resolve(import.meta.dirname, ".."), include: ["caldav/**/*.test.ts"] },
});
