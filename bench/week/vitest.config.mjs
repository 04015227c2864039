// Runs the layout benchmark with the web project's modules: `cd web && npx vitest bench --run --config ../bench/week/vitest.config.mjs`.
import { fileURLToPath } from "node:url";

const web = fileURLToPath(new URL("../../web/", import.meta.url));
const here = fileURLToPath(new URL(".", import.meta.url));

export default {
  root: here,
  resolve: { alias: { "@": web.replace(/\/$/, "") } },
  server: { fs: { allow: [fileURLToPath(new URL("../../", import.meta.url))] } },
  test: {
    environment: "node",
    benchmark: { include: ["layout.bench.ts"] },
  },
};
