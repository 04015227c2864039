// A build step: the page starts fetching the calendar's code together with the entry, instead of after it.
//
// A signed-in start on "/" or "/week" opens the calendar, whose screen and frame are lazily loaded chunks the
// entry asks for only once it runs. A small script in the page's head adds a module preload for each of those
// chunks (and for the table of a language other than English) right away, so they come in parallel with the
// entry. Signed-out starts and other paths fetch nothing more.
//
// The script is a file of its own under assets/ (its name carries a hash of its content), loaded by a classic
// script tag before the style sheet: the page has no inline script, so its security policy needs none.

import { createHash } from "node:crypto";
import type { Plugin } from "vite";

/** The modules whose chunks (with everything they import) the calendar shows with. */
const CALENDAR_MODULES = ["planning/week/week-page.tsx", "core/authenticated-layout.tsx", "areas/focus/index.ts"];
/** The language tables fetched on demand, by language. */
const TABLE_MODULES: Record<string, string> = { ru: "i18n/ru.ts", it: "i18n/it.ts" };

interface ChunkInfo {
  type: "chunk";
  fileName: string;
  facadeModuleId: string | null;
  imports: string[];
  isEntry: boolean;
}

/** The chunk of a module and every chunk it imports statically, minus the page's entry chunks. */
function closure(bundle: Record<string, ChunkInfo | { type: "asset" }>, module: string): string[] {
  const chunks = Object.values(bundle).filter((c): c is ChunkInfo => c.type === "chunk");
  const start = chunks.find((c) => c.facadeModuleId?.replaceAll("\\", "/").endsWith(`/${module}`));
  if (!start) throw new Error(`first-screen preload: no chunk for ${module}`);
  const byName = new Map(chunks.map((c) => [c.fileName, c]));
  const seen = new Set<string>();
  const visit = (chunk: ChunkInfo) => {
    if (chunk.isEntry || seen.has(chunk.fileName)) return;
    seen.add(chunk.fileName);
    for (const name of chunk.imports) {
      const next = byName.get(name);
      if (next) visit(next);
    }
  };
  visit(start);
  return [...seen];
}

/** The script: the language rule mirrors `chooseLocale`, the session rule the signed-in guard. */
function preloadScript(base: string, calendar: string[], tables: Record<string, string[]>): string {
  const url = (file: string) => `${base}${file}`;
  const table = Object.fromEntries(Object.entries(tables).map(([locale, files]) => [locale, files.map(url)]));
  return `(function(){try{var s=localStorage,p=location.pathname,h=[],t=${JSON.stringify(table)};
if(s.getItem("auth_token")&&s.getItem("auth_onboarded")!=="0"&&(p==="/"||p==="/week"))h=${JSON.stringify(calendar.map(url))};
var l=s.getItem("locale");if(["en","ru","it"].indexOf(l)<0)l=(navigator.language||"").split("-")[0].toLowerCase();
if(Object.prototype.hasOwnProperty.call(t,l))h=h.concat(t[l]);
h.forEach(function(u){var e=document.createElement("link");e.rel="modulepreload";e.crossOrigin="";e.href=u;document.head.appendChild(e)})}catch(e){}})();`;
}

/** The script's file under assets/, named by the first characters of its content's hash like the other assets. */
export function preloadFileName(source: string): string {
  return `assets/first-screen-${createHash("sha256").update(source).digest("base64url").slice(0, 8)}.js`;
}

export function firstScreenPreload(): Plugin {
  let base = "/";
  let fileName: string | null = null;
  return {
    name: "orbela-first-screen-preload",
    apply: "build",
    configResolved(config) {
      base = config.base;
    },
    // Runs before the page is written (the page's own step comes later), so the file's name is known by then.
    generateBundle(_options, bundle) {
      const chunks = bundle as unknown as Record<string, ChunkInfo | { type: "asset" }>;
      const calendar = [...new Set(CALENDAR_MODULES.flatMap((module) => closure(chunks, module)))];
      const tables = Object.fromEntries(Object.entries(TABLE_MODULES).map(([locale, module]) => [locale, closure(chunks, module)]));
      const source = preloadScript(base, calendar, tables);
      fileName = preloadFileName(source);
      this.emitFile({ type: "asset", fileName, source });
    },
    transformIndexHtml: {
      order: "post",
      handler(html, context) {
        if (!context.bundle) return html;
        if (!fileName) throw new Error("first-screen preload: the script was not emitted before the page");
        // Before the entry's tag and the style sheet's link: a script after a style sheet waits for it to load.
        const script = `<script src="${base}${fileName}"></script>\n    `;
        const entry = html.indexOf('<script type="module"');
        return entry < 0 ? html.replace("</head>", `${script}</head>`) : html.slice(0, entry) + script + html.slice(entry);
      },
    },
  };
}
