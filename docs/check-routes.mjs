// Checks that openapi.yaml describes exactly the routes the service registers: every
// `router.get/post/put/patch/del("/api/…", …)` call in server/api/*.cpp must appear in the document with the same
// method and path template (parameter names included), every operation of the document must be registered, and
// a route open to anyone (Access::anyone) must be documented with `security: []`, a signed-in one without it.
// Usage: node check-routes.mjs [openapi.yaml] [server/api folder]
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { parse } from "yaml";

const here = (p) => fileURLToPath(new URL(p, import.meta.url));
const docFile = process.argv[2] ?? here("./openapi.yaml");
const apiDir = process.argv[3] ?? here("../server/api");

const problems = [];
const verbs = { get: "GET", post: "POST", put: "PUT", patch: "PATCH", del: "DELETE", delete_: "DELETE" };

// A string or character literal starts here (a quote after a digit is a digit separator: 10'000).
const opensLiteral = (src, i) => src[i] === '"' || (src[i] === "'" && !/[0-9A-Za-z_]/.test(src[i - 1] ?? ""));

// Comments out, string and character literals kept in place (same length) so that offsets stay valid.
function stripComments(src) {
  let out = "";
  for (let i = 0; i < src.length; ) {
    const c = src[i];
    if (c === "/" && src[i + 1] === "/") {
      while (i < src.length && src[i] !== "\n") (out += " "), i++;
    } else if (c === "/" && src[i + 1] === "*") {
      const end = src.indexOf("*/", i + 2);
      const stop = end < 0 ? src.length : end + 2;
      out += src.slice(i, stop).replace(/[^\n]/g, " ");
      i = stop;
    } else if (opensLiteral(src, i)) {
      let j = i + 1;
      while (j < src.length && src[j] !== c) j += src[j] === "\\" ? 2 : 1;
      out += src.slice(i, j + 1);
      i = j + 1;
    } else {
      out += c;
      i++;
    }
  }
  return out;
}

// The text of a call's arguments, from the "(" at `open` to its matching ")".
function callArguments(src, open) {
  let depth = 0;
  for (let i = open; i < src.length; i++) {
    const c = src[i];
    if (opensLiteral(src, i)) {
      let j = i + 1;
      while (j < src.length && src[j] !== c) j += src[j] === "\\" ? 2 : 1;
      i = j;
    } else if (c === "(") depth++;
    else if (c === ")" && --depth === 0) return src.slice(open + 1, i);
  }
  return src.slice(open + 1);
}

const lineOf = (src, offset) => src.slice(0, offset).split("\n").length;

// ---- The service's routes ----
const routes = new Map(); // "METHOD /api/path" -> { public, where }
const files = readdirSync(apiDir).filter((f) => f.endsWith(".cpp") && !f.endsWith("_test.cpp"));
for (const f of files) {
  const src = stripComments(readFileSync(join(apiDir, f), "utf8"));
  // Route options declared once and passed by name: those that open a route to anyone.
  const publicOptions = [...src.matchAll(/RouteOptions\s+(\w+)\s*(?:=\s*)?\{([^}]*)\}/g)]
    .filter((m) => /Access::anyone/.test(m[2]))
    .map((m) => m[1]);
  for (const m of src.matchAll(/\brouter\s*(?:\.|->)\s*(get|post|put|patch|del|add)\s*\(/g)) {
    const args = callArguments(src, m.index + m[0].length - 1);
    const where = `${f}:${lineOf(src, m.index)}`;
    let verb = m[1];
    let rest = args;
    if (verb === "add") {
      const v = /^\s*(?:http::)?Verb::(\w+)\s*,/.exec(args);
      if (!v || !verbs[v[1]]) {
        problems.push(`${where}: cannot read the method of this route`);
        continue;
      }
      verb = v[1];
      rest = args.slice(v[0].length);
    }
    const path = /^\s*"([^"]*)"/.exec(rest);
    if (!path) {
      problems.push(`${where}: the route's path is not a string literal; write it as one so it can be checked`);
      continue;
    }
    if (!path[1].startsWith("/api/")) continue;
    const key = `${verbs[verb]} ${path[1]}`;
    if (routes.has(key)) problems.push(`${where}: ${key} is registered twice (also ${routes.get(key).where})`);
    const isPublic = /Access::anyone/.test(args) || publicOptions.some((n) => new RegExp(`\\b${n}\\b`).test(args));
    routes.set(key, { public: isPublic, where });
  }
}

// ---- The document's operations ----
const doc = parse(readFileSync(docFile, "utf8"));
const base = new URL(doc.servers?.[0]?.url ?? "http://localhost/api").pathname.replace(/\/$/, "");
if (base !== "/api") problems.push(`openapi.yaml: the first server's URL should end in /api (it has "${base}")`);
const globalSecurity = doc.security ?? [];
const operations = new Map();
for (const [path, item] of Object.entries(doc.paths ?? {})) {
  for (const method of ["get", "put", "post", "delete", "patch", "options", "head", "trace"]) {
    const op = item?.[method];
    if (!op) continue;
    const security = op.security ?? globalSecurity;
    operations.set(`${method.toUpperCase()} ${base}${path}`, { public: security.length === 0 });
  }
}

for (const [key, route] of routes) {
  const op = operations.get(key);
  if (!op) {
    problems.push(`${route.where}: ${key} is not in openapi.yaml`);
  } else if (op.public !== route.public) {
    problems.push(
      route.public
        ? `${key}: open to anyone in the service, but openapi.yaml asks for a bearer token (add security: [])`
        : `${key}: needs a signed-in user in the service, but openapi.yaml has security: []`,
    );
  }
}
for (const key of operations.keys()) {
  if (!routes.has(key)) problems.push(`openapi.yaml: ${key} is not registered by the service`);
}

for (const p of problems) console.error(`  ${p}`);
if (problems.length) {
  console.error(`routes: ${problems.length} problem(s) between server/api and openapi.yaml`);
  process.exit(1);
}
if (routes.size === 0) {
  console.error(`routes: no routes found in ${apiDir}`);
  process.exit(1);
}
console.log(`routes: all ${routes.size} routes of server/api are in openapi.yaml, and nothing else`);
