import { X } from "lucide-react";
import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { useT } from "@/core/i18n";
import { readKey, writeKey } from "@/core/storage";
import { durationText, listDateLabel, listTimeLabel, todayKey, WEEKDAY_LABELS, type Locale } from "@/planning/calendar";
import { parseQuickAdd, partKey, type QuickAddPart, type QuickAddResult } from "@/planning/quick-add";
import { priorityLabelKey } from "@/planning/tasks";
import { Dialog, DialogContent, DialogDescription, DialogTitle } from "@/ui/dialog";
import { cn } from "@/ui/cn";
import { ADD_TASK_KEY, rankEntries, readRecent, withRecent, type PaletteEntry, type RankedEntry } from "./entries";
import type { PaletteRecords } from "./use-palette-entries";

/** Local storage key of the entries chosen last. */
const RECENT_KEY = "palette_recent";

export interface CommandPaletteProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** The text the field starts with ("+" opens it in quick add). */
  startText: string;
  /** Keys typed before the field could take them; added to the start text when it opens. */
  takeTyped?: () => string;
  records: PaletteRecords;
  /** Carries out a chosen entry. */
  onRun: (entry: PaletteEntry) => void;
  /** Creates the task a quick-add line describes; resolves when it is sent. */
  onQuickAdd: (result: QuickAddResult) => Promise<void>;
}

/** A removed chip: where its words stood and what they were, so an edit elsewhere keeps it removed. */
interface Removed {
  start: number;
  end: number;
  text: string;
}

function Highlighted({ text, ranges }: { text: string; ranges: RankedEntry["ranges"] }) {
  if (ranges.length === 0) return <>{text}</>;
  const parts: ReactNode[] = [];
  let at = 0;
  ranges.forEach(([start, end], i) => {
    if (start > at) parts.push(text.slice(at, start));
    parts.push(
      <mark key={i} className="rounded-sm bg-yellow-200 text-inherit dark:bg-yellow-500/40">
        {text.slice(start, end)}
      </mark>,
    );
    at = end;
  });
  if (at < text.length) parts.push(text.slice(at));
  return <>{parts}</>;
}

/** The words of a chip: what the part was read as, in the user's language. */
function partText(part: QuickAddPart, locale: Locale, t: ReturnType<typeof useT>["t"]): string {
  switch (part.kind) {
    case "date":
      return listDateLabel(part.date, locale);
    case "time":
      return listTimeLabel(part.time, locale);
    case "duration":
      return durationText(part.minutes, t);
    case "role":
    case "tag":
    case "project":
      return part.name;
    case "priority":
      return t(priorityLabelKey(part.priority));
    case "repeat": {
      if (part.days === 127) return t("palette.repeat.everyDay");
      const days = WEEKDAY_LABELS[locale].filter((_, i) => part.days & (1 << i));
      return t("palette.repeat.every", { name: days.join(", ") });
    }
  }
}

/**
 * The command palette: one field that finds screens, records and actions, and with "+" in front reads a
 * quick-add line into a task shown as removable chips. The field is a combobox over the list of results
 * (arrows move, Enter opens, Escape closes); a polite status line tells how many results there are.
 */
export function CommandPalette({ open, onOpenChange, startText, takeTyped, records, onRun, onQuickAdd }: CommandPaletteProps) {
  const { t, tn, locale } = useT();
  const [text, setText] = useState(startText);
  const [active, setActive] = useState(0);
  const [removed, setRemoved] = useState<Removed[]>([]);
  const [refusal, setRefusal] = useState<string | null>(null);
  const [recent, setRecent] = useState<string[]>(() => readRecent(readKey(RECENT_KEY)));
  const inputRef = useRef<HTMLInputElement>(null);
  const listId = useId();
  const statusId = useId();

  useEffect(() => {
    if (!open) return;
    setText(startText + (takeTyped?.() ?? ""));
    setActive(0);
    setRemoved([]);
    setRefusal(null);
    setRecent(readRecent(readKey(RECENT_KEY)));
  }, [open, startText, takeTyped]);

  const adding = text.startsWith("+");
  const line = adding ? text.slice(1) : "";
  const offset = 1;
  const quick = useMemo(() => {
    if (!adding) return null;
    const ignored = new Set(removed.map((r) => partKey({ start: r.start - offset, end: r.end - offset })));
    return parseQuickAdd(line, { language: locale, today: todayKey(), ...records.named }, ignored);
  }, [adding, line, locale, records.named, removed]);

  const results = useMemo(() => (adding ? [] : rankEntries(records.entries, text, recent)), [adding, records.entries, recent, text]);
  const activeIndex = results.length === 0 ? -1 : Math.min(active, results.length - 1);
  const optionId = (i: number) => `${listId}-option-${i}`;

  const change = (next: string) => {
    setText(next);
    setActive(0);
    setRefusal(null);
    // a removed chip stays removed while its words stand where they stood
    setRemoved((list) => list.filter((r) => next.slice(r.start, r.end) === r.text));
  };

  const run = (entry: PaletteEntry) => {
    const next = withRecent(recent, entry.key);
    writeKey(RECENT_KEY, JSON.stringify(next));
    setRecent(next);
    if (entry.key === ADD_TASK_KEY) {
      change("+");
      inputRef.current?.focus();
      return;
    }
    onRun(entry);
  };

  const submitQuickAdd = () => {
    if (!quick) return;
    if (quick.title === "") {
      setRefusal(t("palette.quickAdd.noTitle"));
      return;
    }
    void onQuickAdd(quick);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      if (adding) submitQuickAdd();
      else if (activeIndex >= 0) run(results[activeIndex].entry);
      return;
    }
    if (adding || results.length === 0) return;
    const moves: Record<string, number> = { ArrowDown: activeIndex + 1, ArrowUp: activeIndex - 1, Home: 0, End: results.length - 1 };
    if (event.key in moves && (event.key.startsWith("Arrow") || event.ctrlKey || !text)) {
      event.preventDefault();
      setActive((moves[event.key] + results.length) % results.length);
    }
  };

  useEffect(() => {
    if (activeIndex < 0) return;
    document.getElementById(optionId(activeIndex))?.scrollIntoView?.({ block: "nearest" });
    // optionId depends on listId only
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [activeIndex]);

  const status = adding
    ? (refusal ?? "")
    : results.length === 0
      ? t("palette.noResults")
      : tn("palette.results", results.length);

  const kindLabel = (entry: PaletteEntry) =>
    entry.kind === "task" && entry.closed ? t("palette.kind.closedTask") : t(`palette.kind.${entry.kind}`);

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent
        closeLabel={t("common.close")}
        className="top-[12vh] max-w-xl translate-y-0 gap-0 p-0"
        onOpenAutoFocus={(event) => {
          event.preventDefault();
          inputRef.current?.focus();
        }}
      >
        <DialogTitle className="sr-only">{t("palette.title")}</DialogTitle>
        <DialogDescription className="sr-only">{t("palette.placeholder")}</DialogDescription>
        <div className="border-b p-3 pr-12">
          <input
            ref={inputRef}
            data-palette-field=""
            role="combobox"
            aria-expanded={!adding}
            aria-controls={listId}
            aria-autocomplete="list"
            aria-activedescendant={!adding && activeIndex >= 0 ? optionId(activeIndex) : undefined}
            aria-describedby={statusId}
            aria-label={t("palette.title")}
            placeholder={t("palette.placeholder")}
            value={text}
            onChange={(event) => change(event.target.value)}
            onKeyDown={onKeyDown}
            className="w-full bg-transparent text-base outline-none placeholder:text-muted-foreground"
            autoComplete="off"
            spellCheck={false}
          />
        </div>
        {adding && quick ? (
          <QuickAddPreview
            quick={quick}
            line={line}
            onRemove={(part) => {
              setRemoved((list) => [...list, { start: part.start + offset, end: part.end + offset, text: text.slice(part.start + offset, part.end + offset) }]);
              inputRef.current?.focus();
            }}
            onAdd={submitQuickAdd}
          />
        ) : null}
        <ul
          id={listId}
          role="listbox"
          aria-label={t("palette.title")}
          className={cn("max-h-[50vh] overflow-y-auto p-1", adding && "hidden")}
        >
          {results.map((ranked, i) => (
            <li
              key={ranked.entry.key}
              id={optionId(i)}
              role="option"
              aria-selected={i === activeIndex}
              onMouseMove={() => setActive(i)}
              onClick={() => run(ranked.entry)}
              className={cn(
                "flex cursor-pointer items-center gap-2 rounded-sm px-3 py-2 text-sm",
                i === activeIndex && "bg-accent text-accent-foreground",
              )}
            >
              <span className="min-w-0 flex-1">
                <span className={cn("block truncate", ranked.entry.closed && "text-muted-foreground line-through")}>
                  <Highlighted text={ranked.entry.label} ranges={ranked.ranges} />
                </span>
                {ranked.entry.detail ? <span className="block truncate text-xs text-muted-foreground">{ranked.entry.detail}</span> : null}
              </span>
              <span className="shrink-0 text-xs text-muted-foreground">{kindLabel(ranked.entry)}</span>
            </li>
          ))}
        </ul>
        <p id={statusId} role="status" aria-live="polite" className={cn("px-4 py-2 text-xs text-muted-foreground", !status && "sr-only")}>
          {status}
        </p>
      </DialogContent>
    </Dialog>
  );
}

function QuickAddPreview({
  quick,
  line,
  onRemove,
  onAdd,
}: {
  quick: QuickAddResult;
  line: string;
  onRemove: (part: QuickAddPart) => void;
  onAdd: () => void;
}) {
  const { t, locale } = useT();
  return (
    <div className="space-y-3 p-4 text-sm">
      {line.trim() === "" ? <p className="text-muted-foreground">{t("palette.quickAdd.hint")}</p> : null}
      {quick.title !== "" ? (
        <button type="button" onClick={onAdd} className="w-full rounded-md bg-accent px-3 py-2 text-left font-medium">
          {t("palette.quickAdd.create", { name: quick.title })}
        </button>
      ) : null}
      {quick.parts.length > 0 ? (
        <ul aria-label={t("palette.quickAdd.parts")} className="flex flex-wrap gap-1.5">
          {quick.parts.map((part) => {
            const what = `${t(`palette.part.${part.kind}`)} ${partText(part, locale, t)}`;
            return (
              <li key={`${part.kind}-${part.start}`}>
                <span className="inline-flex items-center gap-1 rounded-full border px-2 py-0.5 text-xs">
                  <span className="text-muted-foreground">{t(`palette.part.${part.kind}`)}</span>
                  <span>{partText(part, locale, t)}</span>
                  <button
                    type="button"
                    aria-label={t("palette.quickAdd.remove", { name: what })}
                    onClick={() => onRemove(part)}
                    className="rounded-full p-0.5 hover:bg-accent focus-visible:outline-2"
                  >
                    <X className="size-3" aria-hidden />
                  </button>
                </span>
              </li>
            );
          })}
        </ul>
      ) : null}
    </div>
  );
}
