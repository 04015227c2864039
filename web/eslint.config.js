// Lint rules of the interface: the React hooks rules and the import boundaries between folders.
//
// Boundaries:
// - `ui/` holds generic primitives: it imports no app folder.
// - `i18n/` holds the catalogue tables: it imports no app folder.
// - `core/` and `desktop/` import no feature; only the route table (`core/router.tsx`) and the start-up
//   (`core/start.tsx`) name feature modules, as the app's composition root.
// - A feature (`planning/<name>`, `areas/<name>`) reaches another feature only through that feature's
//   entry (`@/planning/tasks`, `@/areas/roles`), never through one of its files.
import { readdirSync, statSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import js from "@eslint/js";
import globals from "globals";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

const root = dirname(fileURLToPath(import.meta.url));
const groups = ["planning", "areas"];

/** Features of a group: its sub-folders and its single-file modules (`planning/calendar.ts`). */
function featuresOf(group) {
  return readdirSync(join(root, group))
    .filter((entry) => !/\.test\.tsx?$/.test(entry))
    .map((entry) => ({ entry, dir: statSync(join(root, group, entry)).isDirectory() }))
    .filter(({ entry, dir }) => dir || /\.tsx?$/.test(entry))
    .map(({ entry, dir }) => ({ name: dir ? entry : entry.replace(/\.tsx?$/, ""), dir }));
}

const restrict = (patterns) => ["error", { patterns }];
const appFolders = ["core", "planning", "areas", "desktop", "i18n"];

function featureBoundary(group, name) {
  const others = groups.flatMap((g) =>
    featuresOf(g)
      .filter((f) => f.dir && !(g === group && f.name === name))
      .map((f) => ({ group: g, name: f.name })),
  );
  const patterns = others.map((o) => ({
    regex: `^(@/${o.group}/|\\.\\./(\\.\\./${o.group}/)?)${o.name}/.+`,
    message: `Import ${o.group}/${o.name} through its entry (@/${o.group}/${o.name}), not one of its files.`,
  }));
  return {
    files: [`${group}/${name}/**/*.{ts,tsx}`],
    rules: { "no-restricted-imports": restrict(patterns) },
  };
}

export default tseslint.config(
  { ignores: ["dist/**", "dev-dist/**", "node_modules/**", "coverage/**"] },
  {
    files: ["**/*.{ts,tsx}"],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    plugins: { "react-hooks": reactHooks },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
    },
  },
  {
    files: ["ui/**/*.{ts,tsx}", "i18n/**/*.{ts,tsx}"],
    rules: {
      "no-restricted-imports": restrict([
        { group: appFolders.map((f) => `@/${f}/*`).concat(appFolders.map((f) => `@/${f}`)), message: "Generic primitives and catalogue tables import no app folder." },
      ]),
    },
  },
  {
    files: ["core/**/*.{ts,tsx}", "desktop/**/*.{ts,tsx}"],
    ignores: ["core/router.tsx", "core/start.tsx"],
    rules: {
      "no-restricted-imports": restrict([
        { group: ["@/planning", "@/planning/*", "@/areas", "@/areas/*"], message: "The shell and the desktop modules import no feature; the route table does." },
      ]),
    },
  },
  ...groups.flatMap((group) => featuresOf(group).filter((f) => f.dir).map((f) => featureBoundary(group, f.name))),
);
