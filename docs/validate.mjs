// Lints openapi.yaml: the document against the OpenAPI 3.1 schema (with its $refs resolved), every JSON Schema
// in it compiled in strict mode (a misspelt keyword or a wrong type fails), path templates against their path
// parameters, and unique operation ids. Prints each problem and one summary line; exits 1 on any problem.
import { readFileSync } from "node:fs";
import { basename } from "node:path";
import { fileURLToPath } from "node:url";
import { Validator } from "@seriousme/openapi-schema-validator";
import Ajv2020 from "ajv/dist/2020.js";
import addFormats from "ajv-formats";
import { parse } from "yaml";

const file = process.argv[2] ?? fileURLToPath(new URL("./openapi.yaml", import.meta.url));
const problems = [];

// 1. The OpenAPI 3.1 schema and the document's references.
const validator = new Validator();
const result = await validator.validate(file);
if (!result.valid) {
  const errors = Array.isArray(result.errors) ? result.errors : [result.errors];
  for (const e of errors) {
    if (typeof e === "string") problems.push(e);
    else problems.push(`${e.instancePath || "/"}: ${e.message}${e.params ? " " + JSON.stringify(e.params) : ""}`);
  }
}

const doc = parse(readFileSync(file, "utf8"));

// 2. Every schema of the document, compiled strictly (a `required` naming a property defined in another part of
// an allOf is allowed). References to components are rewritten to $defs of one
// wrapper schema so that they resolve inside Ajv.
const ajv = new Ajv2020({ strict: true, strictRequired: false, allowUnionTypes: true, allErrors: true });
addFormats(ajv);
for (const keyword of ["example", "discriminator", "xml", "externalDocs"]) ajv.addKeyword(keyword);

const rewrite = (value) => {
  if (Array.isArray(value)) return value.map(rewrite);
  if (value && typeof value === "object") {
    const out = {};
    for (const [k, v] of Object.entries(value)) {
      out[k] = k === "$ref" && typeof v === "string" ? v.replace("#/components/schemas/", "#/$defs/") : rewrite(v);
    }
    return out;
  }
  return value;
};

const defs = {};
for (const [name, schema] of Object.entries(doc.components?.schemas ?? {})) defs[name] = rewrite(schema);
// Inline schemas of parameters, bodies and answers, named by where they stand.
const inline = [];
const collect = (node, where) => {
  if (Array.isArray(node)) return node.forEach((v, i) => collect(v, `${where}/${i}`));
  if (!node || typeof node !== "object") return;
  for (const [k, v] of Object.entries(node)) {
    if (k === "schema" && v && typeof v === "object") inline.push([`${where}/schema`, v]);
    else collect(v, `${where}/${k.replaceAll("~", "~0").replaceAll("/", "~1")}`);
  }
};
collect(doc.paths, "#/paths");
collect(doc.components?.parameters, "#/components/parameters");
collect(doc.components?.responses, "#/components/responses");
inline.forEach(([, schema], i) => (defs[`inline${i}`] = rewrite(schema)));

const base = "urn:orbela:openapi";
try {
  ajv.addSchema({ $id: base, $defs: defs });
  for (const name of Object.keys(defs)) {
    const where = name.startsWith("inline") ? inline[Number(name.slice(6))][0] : `#/components/schemas/${name}`;
    try {
      ajv.getSchema(`${base}#/$defs/${name}`);
    } catch (e) {
      problems.push(`${where}: ${e.message}`);
    }
  }
} catch (e) {
  problems.push(`schemas: ${e.message}`);
}

// 3. Path templates and their parameters; operation ids.
const methods = ["get", "put", "post", "delete", "patch", "options", "head", "trace"];
const deref = (p) => {
  if (!p?.$ref) return p;
  const name = p.$ref.replace("#/components/parameters/", "");
  return doc.components?.parameters?.[name] ?? {};
};
const operationIds = new Map();
for (const [path, item] of Object.entries(doc.paths ?? {})) {
  const template = [...path.matchAll(/\{([^}]+)\}/g)].map((m) => m[1]);
  const shared = (item.parameters ?? []).map(deref);
  for (const method of methods.filter((m) => item[m])) {
    const op = item[method];
    const params = [...shared, ...(op.parameters ?? []).map(deref)];
    const inPath = params.filter((p) => p.in === "path").map((p) => p.name);
    for (const name of template) {
      if (!inPath.includes(name)) problems.push(`${method.toUpperCase()} ${path}: path parameter {${name}} is not declared`);
    }
    for (const name of inPath) {
      if (!template.includes(name)) problems.push(`${method.toUpperCase()} ${path}: parameter "${name}" is not in the path`);
    }
    if (op.operationId) {
      if (operationIds.has(op.operationId)) {
        problems.push(`${method.toUpperCase()} ${path}: operationId ${op.operationId} is also used by ${operationIds.get(op.operationId)}`);
      }
      operationIds.set(op.operationId, `${method.toUpperCase()} ${path}`);
    }
  }
}

for (const p of problems) console.error(`  ${p}`);
const schemas = Object.keys(defs).length;
if (problems.length) {
  console.error(`${basename(file)}: ${problems.length} problem(s)`);
  process.exit(1);
}
console.log(`${basename(file)}: valid OpenAPI ${doc.openapi}, ${Object.keys(doc.paths).length} paths, ${schemas} schemas compiled strictly`);
