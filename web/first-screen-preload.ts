// A build step: the page starts fetching the calendar's code together with the entry, instead of after it.
//
// A signed-in start on "/" or "/week" opens the calendar, whose screen and frame are lazily loaded chunks the
// entry asks for only once it runs. A small script in the page's head adds a module preload for each of those
// chunks (and for the table of a language other than English) right away, so they come in parallel with the
// entry. Signed-out starts and other paths fetch nothing more.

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

export function firstScreenPreload(): Plugin {
  let base = "/";
  return {
    name: "orbela-first-screen-preload",
    apply: "build",
    configResolved(config) {
      base = config.base;
    },
    transformIndexHtml: {
      order: "post",
      handler(html, context) {
        const bundle = context.bundle as Record<string, ChunkInfo | { type: "asset" }> | undefined;
        if (!bundle) return html;
        const calendar = [...new Set(CALENDAR_MODULES.flatMap((module) => closure(bundle, module)))];
        const tables = Object.fromEntries(Object.entries(TABLE_MODULES).map(([locale, module]) => [locale, closure(bundle, module)]));
        // Before the entry's tag and the style sheet's link: a script after a style sheet waits for it to load.
        const script = `<script>${preloadScript(base, calendar, tables)}</script>\n    `;
        const entry = html.indexOf('<script type="module"');
        return entry < 0 ? html.replace("</head>", `${script}</head>`) : html.slice(0, entry) + script + html.slice(entry);
      },
    },
  };
}
