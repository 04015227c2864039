import { describe, expect, it } from "vitest";
import { cn } from "./cn";

// The component's classes first, then what its caller passes, as the interface's components call it.
const DIALOG =
  "fixed top-1/2 left-1/2 z-50 grid max-h-[calc(100dvh-2rem)] w-[calc(100%-2rem)] max-w-lg -translate-x-1/2 -translate-y-1/2 gap-4 overflow-y-auto rounded-lg border bg-background p-6 shadow-lg";

const CASES: { name: string; args: Parameters<typeof cn>; expected: string }[] = [
  {
    name: "an icon button made smaller",
    args: ["inline-flex shrink-0 items-center justify-center gap-2 whitespace-nowrap rounded-md text-sm font-medium transition-colors outline-none focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-offset-2 focus-visible:ring-offset-background disabled:pointer-events-none disabled:opacity-50 [&_svg]:pointer-events-none [&_svg]:shrink-0 [&_svg:not([class*='size-'])]:size-4 hover:bg-accent hover:text-accent-foreground size-9", "size-7"],
    expected: "inline-flex shrink-0 items-center justify-center gap-2 whitespace-nowrap rounded-md text-sm font-medium transition-colors outline-none focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-offset-2 focus-visible:ring-offset-background disabled:pointer-events-none disabled:opacity-50 [&_svg]:pointer-events-none [&_svg]:shrink-0 [&_svg:not([class*='size-'])]:size-4 hover:bg-accent hover:text-accent-foreground size-7",
  },
  {
    name: "a small outlined button made lower and narrower",
    args: ["inline-flex shrink-0 items-center justify-center gap-2 whitespace-nowrap rounded-md text-sm font-medium transition-colors outline-none focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-offset-2 focus-visible:ring-offset-background disabled:pointer-events-none disabled:opacity-50 [&_svg]:pointer-events-none [&_svg]:shrink-0 [&_svg:not([class*='size-'])]:size-4 border border-input bg-background shadow-xs hover:bg-accent hover:text-accent-foreground h-8 gap-1.5 rounded-md px-3 text-xs", "h-7 px-2"],
    expected: "inline-flex shrink-0 items-center justify-center whitespace-nowrap font-medium transition-colors outline-none focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-offset-2 focus-visible:ring-offset-background disabled:pointer-events-none disabled:opacity-50 [&_svg]:pointer-events-none [&_svg]:shrink-0 [&_svg:not([class*='size-'])]:size-4 border border-input bg-background shadow-xs hover:bg-accent hover:text-accent-foreground gap-1.5 rounded-md text-xs h-7 px-2",
  },
  {
    name: "a dialog laid out as a column",
    args: [DIALOG, "flex flex-col gap-3 p-5"],
    expected: "fixed top-1/2 left-1/2 z-50 max-h-[calc(100dvh-2rem)] w-[calc(100%-2rem)] max-w-lg -translate-x-1/2 -translate-y-1/2 overflow-y-auto rounded-lg border bg-background shadow-lg flex flex-col gap-3 p-5",
  },
  {
    name: "a dialog placed near the top with no padding",
    args: [DIALOG, "top-[12vh] max-w-xl translate-y-0 gap-0 p-0"],
    expected: "fixed left-1/2 z-50 grid max-h-[calc(100dvh-2rem)] w-[calc(100%-2rem)] -translate-x-1/2 overflow-y-auto rounded-lg border bg-background shadow-lg top-[12vh] max-w-xl translate-y-0 gap-0 p-0",
  },
  {
    name: "a dialog with the same width again",
    args: [DIALOG, "max-w-lg"],
    expected: "fixed top-1/2 left-1/2 z-50 grid max-h-[calc(100dvh-2rem)] w-[calc(100%-2rem)] -translate-x-1/2 -translate-y-1/2 gap-4 overflow-y-auto rounded-lg border bg-background p-6 shadow-lg max-w-lg",
  },
  {
    name: "a dialog title in the body size",
    args: ["text-lg font-semibold leading-none", "text-base"],
    expected: "font-semibold text-base",
  },
  {
    name: "a dialog title with its own line height",
    args: ["text-lg font-semibold leading-none", "flex items-center gap-2 pr-6 leading-snug"],
    expected: "text-lg font-semibold flex items-center gap-2 pr-6 leading-snug",
  },
  {
    name: "a popover wider, as a column",
    args: ["z-50 w-72 rounded-md border bg-popover p-4 text-popover-foreground shadow-md outline-none", "flex w-[min(28rem,calc(100vw-2rem))] flex-col gap-1 p-2"],
    expected: "z-50 rounded-md border bg-popover text-popover-foreground shadow-md outline-none flex w-[min(28rem,calc(100vw-2rem))] flex-col gap-1 p-2",
  },
  {
    name: "a text area as a large title",
    args: ["flex min-h-16 w-full rounded-md border border-input bg-background px-3 py-2 text-sm shadow-xs outline-none", "min-h-0 resize-none text-lg font-semibold"],
    expected: "flex w-full rounded-md border border-input bg-background px-3 py-2 shadow-xs outline-none min-h-0 resize-none text-lg font-semibold",
  },
  {
    name: "an input as a large title, from the middle width up too",
    args: ["flex h-9 w-full min-w-0 rounded-md border border-input bg-background px-3 py-1 text-sm shadow-xs outline-none", "h-10 min-w-0 flex-1 text-xl font-semibold md:text-xl"],
    expected: "flex w-full rounded-md border border-input bg-background px-3 py-1 shadow-xs outline-none h-10 min-w-0 flex-1 text-xl font-semibold md:text-xl",
  },
  {
    name: "a card whose whole border follows its left accent",
    args: ["rounded-lg border-l-4", "border bg-background/50", "border-amber-400 dark:border-amber-600"],
    expected: "rounded-lg border bg-background/50 border-amber-400 dark:border-amber-600",
  },
  {
    name: "a destructive menu item",
    args: ["relative flex items-center gap-2 rounded-sm px-2 py-1.5 text-sm data-[highlighted]:bg-accent data-[highlighted]:text-accent-foreground", "text-destructive data-[highlighted]:text-destructive"],
    expected: "relative flex items-center gap-2 rounded-sm px-2 py-1.5 text-sm data-[highlighted]:bg-accent text-destructive data-[highlighted]:text-destructive",
  },
  {
    name: "a field in error",
    args: ["peer block h-12 w-full rounded-md border border-input bg-background focus:border-ring focus:ring-2 focus:ring-ring/30", "border-destructive focus:border-destructive focus:ring-destructive/30"],
    expected: "peer block h-12 w-full rounded-md border bg-background focus:ring-2 border-destructive focus:border-destructive focus:ring-destructive/30",
  },
  {
    name: "a sheet as the sidebar",
    args: ["fixed inset-y-0 left-0 z-50 flex h-full flex-col border-r bg-background shadow-lg transition-transform", "w-72 bg-sidebar p-0 text-sidebar-foreground"],
    expected: "fixed inset-y-0 left-0 z-50 flex h-full flex-col border-r shadow-lg transition-transform w-72 bg-sidebar p-0 text-sidebar-foreground",
  },
  {
    name: "a label hidden for screens but read aloud",
    args: ["px-4 py-2 text-xs text-muted-foreground", "sr-only"],
    expected: "text-xs text-muted-foreground sr-only",
  },
  {
    name: "a hover colour replaced, the plain one kept",
    args: ["flex h-8 w-full items-center rounded-md hover:bg-accent focus-visible:ring-2", "border border-sky-500 bg-primary text-primary-foreground hover:bg-primary/90"],
    expected: "flex h-8 w-full items-center rounded-md focus-visible:ring-2 border border-sky-500 bg-primary text-primary-foreground hover:bg-primary/90",
  },
  {
    name: "a select list as wide as its trigger",
    args: ["relative z-50 max-h-(--radix-select-content-available-height) min-w-[8rem] overflow-y-auto rounded-md border", "w-full min-w-(--radix-select-trigger-width) translate-y-1"],
    expected: "relative z-50 max-h-(--radix-select-content-available-height) overflow-y-auto rounded-md border w-full min-w-(--radix-select-trigger-width) translate-y-1",
  },
  {
    name: "a side set after the whole, and the whole after a side",
    args: ["p-4 px-2 -ml-1 m-2"],
    expected: "p-4 px-2 m-2",
  },
  {
    name: "variants in another order, and important ones apart",
    args: ["hover:focus:p-2 focus:hover:p-4 p-2 !p-4"],
    expected: "focus:hover:p-4 p-2 !p-4",
  },
  {
    name: "what is not a Tailwind utility stays, duplicates and all",
    args: ["bottom-stack group bottom-stack [overflow-wrap:anywhere] wrap-anywhere"],
    expected: "bottom-stack group bottom-stack [overflow-wrap:anywhere] wrap-anywhere",
  },
  {
    name: "falsy parts, arrays and objects",
    args: ["a", false, undefined, null, ["b",{"c":true,"d":false}], 0, ""],
    expected: "a b c",
  },
];

describe("cn", () => {
  it.each(CASES)("$name", ({ args, expected }) => {
    expect(cn(...args)).toBe(expected);
  });
});
