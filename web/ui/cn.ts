import { clsx, type ClassValue } from "clsx";

// Joining the classes of a component with the ones its caller passes: where two Tailwind utilities set the
// same property under the same variants, the later one wins and the earlier one is left out, so that a
// caller's `className="h-7 px-2"` replaces a button's `h-9 px-4` instead of fighting it in the style sheet.
//
// Only the utility families this interface uses are known here; a class outside them is always kept. A family
// that sets a side of what another sets whole is listed in SETS_ALSO: a later `p-4` drops an earlier `px-2`,
// while a later `px-2` keeps an earlier `p-4` (and wins for its own sides through the style sheet's order).

const SIDES = ["t", "r", "b", "l", "s", "e"];
const ALL_SIDES = (family: string) => ["x", "y", ...SIDES].map((side) => `${family}${side}`);
const X_SIDES = (family: string) => ["s", "e", "r", "l"].map((side) => `${family}${side}`);
const Y_SIDES = (family: string) => ["t", "b"].map((side) => `${family}${side}`);
const OVERFLOW = ["overflow", "overflow-x", "overflow-y"];
const SPACING = ["p", "px", "py", ...SIDES.map((s) => `p${s}`), "m", "mx", "my", ...SIDES.map((s) => `m${s}`)];

/** What a later utility of a family leaves out besides its own family. */
const SETS_ALSO: Record<string, readonly string[]> = {
  overflow: ["overflow-x", "overflow-y"],
  inset: ["inset-x", "inset-y", "top", "right", "bottom", "left", "start", "end"],
  "inset-x": ["right", "left", "start", "end"],
  "inset-y": ["top", "bottom"],
  flex: ["basis", "grow", "shrink"],
  gap: ["gap-x", "gap-y"],
  p: ALL_SIDES("p"),
  px: X_SIDES("p"),
  py: Y_SIDES("p"),
  m: ALL_SIDES("m"),
  mx: X_SIDES("m"),
  my: Y_SIDES("m"),
  size: ["w", "h"],
  "font-size": ["leading"],
  "fvn-normal": ["fvn-spacing"],
  "fvn-spacing": ["fvn-normal"],
  "line-clamp": ["display", "overflow"],
  truncate: ["text-overflow", ...OVERFLOW, "whitespace"],
  sr: ["not-sr", "position", "size", "w", "h", ...SPACING, ...OVERFLOW, "whitespace"],
  "not-sr": ["sr"],
  rounded: ["s", "e", "t", "r", "b", "l", "ss", "se", "ee", "es", "tl", "tr", "br", "bl"].map((c) => `rounded-${c}`),
  "rounded-t": ["rounded-tl", "rounded-tr"],
  "rounded-r": ["rounded-tr", "rounded-br"],
  "rounded-b": ["rounded-br", "rounded-bl"],
  "rounded-l": ["rounded-tl", "rounded-bl"],
  "border-w": ALL_SIDES("border-w-"),
  "border-w-x": X_SIDES("border-w-"),
  "border-w-y": Y_SIDES("border-w-"),
  "border-color": ALL_SIDES("border-color-"),
  "border-color-x": X_SIDES("border-color-"),
  "border-color-y": Y_SIDES("border-color-"),
  translate: ["translate-x", "translate-y", "translate-none"],
  "translate-none": ["translate", "translate-x", "translate-y"],
  "translate-x": ["translate-none"],
  "translate-y": ["translate-none"],
  touch: ["touch-x", "touch-y", "touch-pz"],
  "touch-x": ["touch"],
  "touch-y": ["touch"],
  "touch-pz": ["touch"],
};

/** Utilities that are one word, by family. */
const WORDS: Record<string, string> = {};
const words = (family: string, list: string) => list.split(" ").forEach((word) => (WORDS[word] = family));
words("display", "block inline-block inline flex inline-flex table inline-table table-row table-cell grid inline-grid contents list-item hidden flow-root");
words("position", "static fixed absolute relative sticky");
words("visibility", "visible invisible collapse");
words("sr", "sr-only");
words("not-sr", "not-sr-only");
words("truncate", "truncate");
words("text-overflow", "text-ellipsis text-clip");
words("font-style", "italic not-italic");
words("fvn-normal", "normal-nums");
words("fvn-spacing", "tabular-nums proportional-nums");
words("text-decoration", "underline overline line-through no-underline");
words("text-transform", "uppercase lowercase capitalize normal-case");
words("shrink", "shrink");
words("grow", "grow");
words("filter", "filter filter-none");
words("resize", "resize resize-none resize-x resize-y");
words("transition", "transition transition-all transition-colors transition-opacity transition-shadow transition-transform transition-none");
words("bg-clip", "bg-clip-text bg-clip-border bg-clip-padding bg-clip-content");
words("border-collapse", "border-collapse border-separate");
words("table-layout", "table-auto table-fixed");
words("border-style", "border-solid border-dashed border-dotted border-double border-hidden border-none");
words("ring-w-inset", "ring-inset");
words("outline-style", "outline-none outline-hidden outline-solid outline-dashed outline-dotted outline-double");
words("outline-w", "outline");
words("ring-w", "ring");
words("border-w", "border");
words("shadow", "shadow");
words("rounded", "rounded");
words("divide-y", "divide-y");
words("divide-x", "divide-x");
words("break", "break-all break-normal break-keep break-words");
words("overflow-wrap", "wrap-anywhere wrap-break-word wrap-normal");
words("flex-direction", "flex-row flex-row-reverse flex-col flex-col-reverse");
words("flex-wrap", "flex-wrap flex-wrap-reverse flex-nowrap");
words("float", "float-left float-right float-start float-end float-none");
words("font-smoothing", "antialiased subpixel-antialiased");

const TEXT_SIZES = /^(xs|sm|base|lg|[2-9]?xl)(\/.+)?$/;
const LENGTH = /^\[(\d*\.?\d+(px|r?em|%|vh|vw|dvh|svh|lvh|ch|ex|lh|cqw|cqh)|(calc|min|max|clamp)\(.+\)|length:.+)\](\/.+)?$/;
const FONT_WEIGHTS = /^(thin|extralight|light|normal|medium|semibold|bold|extrabold|black)$/;
const SHADOW_SIZES = /^(2xs|xs|sm|md|lg|xl|2xl|none|inner)$/;
const NUMBER = /^(\d+(\.\d+)?|px|\[\d+px\])$/;
const ALIGN = "start|end|center|between|around|evenly|stretch|baseline|normal";
const SIDE = /^([xytrblse])(-|$)/;
/** The values of the sizing and spacing scales (`p-4`, `w-1/2`, `h-dvh`, `top-[3px]`, `w-(--x)`). */
const SCALE = /^(\d+(\.\d+)?(\/\d+)?|px|auto|full|screen|dvh|dvw|svh|lvh|min|max|fit|none|3xs|2xs|xs|sm|md|lg|xl|[2-7]xl|prose|\[.+\]|\(.+\))$/;

/** The family of a utility (variants, `!` and a leading `-` taken off), or nothing for a class it does not know. */
function familyOf(utility: string): string | undefined {
  const word = WORDS[utility];
  if (word) return word;
  if (utility[0] === "[") {
    const colon = utility.indexOf(":");
    return colon > 1 && utility.endsWith("]") ? `[${utility.slice(1, colon)}]` : undefined;
  }
  const dash = utility.indexOf("-");
  if (dash < 0) return undefined;
  const head = utility.slice(0, dash);
  const rest = utility.slice(dash + 1);
  switch (head) {
    case "p":
    case "m":
    case "px":
    case "py":
    case "pt":
    case "pr":
    case "pb":
    case "pl":
    case "ps":
    case "pe":
    case "mx":
    case "my":
    case "mt":
    case "mr":
    case "mb":
    case "ml":
    case "ms":
    case "me":
    case "w":
    case "h":
    case "size":
    case "z":
    case "top":
    case "right":
    case "bottom":
    case "left":
    case "start":
    case "end":
    case "opacity":
    case "order":
    case "basis":
    case "duration":
      return SCALE.test(rest) ? head : undefined;
    case "transition":
    case "ease":
    case "delay":
    case "animate":
    case "rotate":
    case "origin":
    case "aspect":
    case "accent":
    case "cursor":
    case "select":
    case "whitespace":
    case "leading":
    case "tracking":
    case "self":
    case "items":
    case "caret":
    case "fill":
    case "columns":
    case "shrink":
    case "grow":
    case "flex":
      return head;
    case "min":
    case "max":
      return /^[wh]-/.test(rest) && SCALE.test(rest.slice(2)) ? `${head}-${rest[0]}` : undefined;
    case "inset":
    case "gap":
    case "space":
    case "translate":
    case "scale": {
      const axis = /^[xy]-/.test(rest) ? rest[0] : "";
      if (!SCALE.test(axis ? rest.slice(2) : rest)) return undefined;
      return axis ? `${head}-${axis}` : head;
    }
    case "overflow":
    case "overscroll":
      return /^[xy]-/.test(rest) ? `${head}-${rest[0]}` : head;
    case "grid":
      return /^(cols|rows)-/.test(rest) ? `grid-${rest.slice(0, 4)}` : /^flow-/.test(rest) ? "grid-flow" : undefined;
    case "col":
    case "row":
      return `${head}-${rest.split("-")[0]}`;
    case "justify":
      return rest.startsWith("items-") ? "justify-items" : rest.startsWith("self-") ? "justify-self" : "justify-content";
    case "content":
      return new RegExp(`^(${ALIGN})$`).test(rest) ? "align-content" : "content";
    case "place":
      return `place-${rest.split("-")[0]}`;
    case "line":
      return rest.startsWith("clamp-") ? "line-clamp" : undefined;
    case "pointer":
      return rest.startsWith("events-") ? "pointer-events" : undefined;
    case "touch":
      return /^(pan-x|pan-left|pan-right)$/.test(rest) ? "touch-x" : /^pan-(y|up|down)$/.test(rest) ? "touch-y" : rest === "pinch-zoom" ? "touch-pz" : "touch";
    case "break":
      return rest.startsWith("inside-") ? "break-inside" : rest.startsWith("before-") ? "break-before" : rest.startsWith("after-") ? "break-after" : "break";
    case "align":
      return "vertical-align";
    case "float":
      return "float";
    case "underline":
      return rest.startsWith("offset-") ? "underline-offset" : undefined;
    case "list":
      return /^(none|disc|decimal|\[.+\])$/.test(rest) ? "list" : undefined;
    case "from":
    case "via":
    case "to":
      return /^(\d+%|\[\d*\.?\d+%\])$/.test(rest) ? `gradient-${head}-pos` : `gradient-${head}`;
    case "font":
      return FONT_WEIGHTS.test(rest) ? "font-weight" : "font-family";
    case "text":
      if (TEXT_SIZES.test(rest) || LENGTH.test(rest)) return "font-size";
      if (/^(left|center|right|justify|start|end)$/.test(rest)) return "text-alignment";
      if (/^(wrap|nowrap|balance|pretty)$/.test(rest)) return "text-wrap";
      return "text-color";
    case "bg":
      if (/^linear-|^radial|^conic|^none$|^\[url/.test(rest)) return "bg-image";
      if (/^(fixed|local|scroll)$/.test(rest)) return "bg-attachment";
      if (/^(repeat|no-repeat)/.test(rest)) return "bg-repeat";
      if (/^(auto|cover|contain)$/.test(rest)) return "bg-size";
      if (/^(top|bottom|left|right|center)/.test(rest)) return "bg-position";
      return "bg-color";
    case "border": {
      const side = SIDE.exec(rest)?.[1];
      const value = side ? rest.slice(2) : rest;
      const kind = value === "" || NUMBER.test(value) ? "w" : /^(spacing|collapse|separate)/.test(value) ? undefined : "color";
      if (!kind) return undefined;
      return side ? `border-${kind}-${side}` : `border-${kind}`;
    }
    case "rounded":
      return /^(s|e|t|r|b|l|ss|se|ee|es|tl|tr|br|bl)(-|$)/.test(rest) ? `rounded-${rest.split("-")[0]}` : "rounded";
    case "ring":
      if (rest.startsWith("offset-")) return NUMBER.test(rest.slice(7)) ? "ring-offset-w" : "ring-offset-color";
      return NUMBER.test(rest) ? "ring-w" : "ring-color";
    case "outline":
      if (rest.startsWith("offset-")) return "outline-offset";
      return NUMBER.test(rest) ? "outline-w" : "outline-color";
    case "shadow":
      return SHADOW_SIZES.test(rest) || rest[0] === "[" ? "shadow" : "shadow-color";
    case "divide":
      return /^[xy](-|$)/.test(rest) ? `divide-${rest[0]}` : "divide-color";
    default:
      return undefined;
  }
}

/** The parts of one class: its variants in a comparable order, whether it is important, its utility. */
function parse(className: string): { variants: string; utility: string } {
  const parts: string[] = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < className.length; i++) {
    const c = className[i];
    if (c === "[" || c === "(") depth++;
    else if (c === "]" || c === ")") depth--;
    else if (c === ":" && depth === 0) {
      parts.push(className.slice(start, i));
      start = i + 1;
    }
  }
  let utility = className.slice(start);
  let important = false;
  if (utility.startsWith("!")) [utility, important] = [utility.slice(1), true];
  else if (utility.endsWith("!")) [utility, important] = [utility.slice(0, -1), true];
  if (utility.startsWith("-")) utility = utility.slice(1);
  return { variants: sortVariants(parts).join(":") + (important ? "!" : ""), utility };
}

/** Variants whose order matters stay where they are; runs of the others are sorted between them. */
const ORDERED_VARIANTS = new Set(["*", "**", "after", "backdrop", "before", "file", "first-letter", "first-line", "marker", "placeholder", "selection"]);
function sortVariants(variants: string[]): string[] {
  if (variants.length < 2) return variants;
  const out: string[] = [];
  let run: string[] = [];
  for (const variant of variants) {
    if (variant[0] === "[" || ORDERED_VARIANTS.has(variant)) {
      out.push(...run.sort(), variant);
      run = [];
    } else run.push(variant);
  }
  return [...out, ...run.sort()];
}

/** The classes with every one left out that a later class of the same family and variants overrides. */
function mergeClasses(classes: string): string {
  const list = classes.split(/\s+/).filter(Boolean);
  const overridden = new Set<string>();
  const kept: string[] = [];
  for (let i = list.length - 1; i >= 0; i--) {
    const { variants, utility } = parse(list[i]);
    const family = familyOf(utility);
    if (family !== undefined) {
      const id = `${variants}:${family}`;
      if (overridden.has(id)) continue;
      overridden.add(id);
      for (const other of SETS_ALSO[family] ?? []) overridden.add(`${variants}:${other}`);
    }
    kept.push(list[i]);
  }
  return kept.reverse().join(" ");
}

/** Joins class names; of two utilities that set the same thing, the later one wins. */
export function cn(...inputs: ClassValue[]): string {
  return mergeClasses(clsx(inputs));
}
