import { useQueryClient } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useCallback, useEffect, useMemo, useState } from "react";
import { useAuth } from "@/core/auth";
import { LOCALES, useT } from "@/core/i18n";
import { useTheme } from "@/core/theme";
import { useFocus } from "@/areas/focus";
import { draftNote, useNoteDialogs, useNoteLookups, type Note } from "@/areas/notes";
import { shiftWeek, todayKey, weekKeyOf } from "@/planning/calendar";
import type { QuickAddResult } from "@/planning/quick-add";
import { useTaskEditorHost, type EditorTarget } from "@/planning/task-editor";
import { ALL_SCOPE, findCachedTask, useAddBinding, useTaskWrites } from "@/planning/tasks";
import { CommandPalette } from "./command-palette";
import type { PaletteEntry } from "./entries";
import { quickAddPlan } from "./quick-add-plan";
import { ShortcutsDialog } from "./shortcuts-dialog";
import { usePaletteRecords } from "./use-palette-entries";

export interface PaletteLayerProps {
  open: boolean;
  startText: string;
  /** Keys typed before the field could take them, handed over once. */
  takeTyped?: () => string;
  onOpenChange: (open: boolean) => void;
  shortcutsOpen: boolean;
  onShortcutsChange: (open: boolean) => void;
}

/**
 * The palette with what it opens: the task editor for a task, the note dialog for a note or a new one, and the
 * shortcuts list. Mounted once its code is here, so what it opened stays open after the palette closes.
 */
export function PaletteLayer({ open, startText, takeTyped, onOpenChange, shortcutsOpen, onShortcutsChange }: PaletteLayerProps) {
  const navigate = useNavigate();
  const client = useQueryClient();
  const { t, locale, setLocale } = useT();
  const { theme, setTheme } = useTheme();
  const { logout } = useAuth();
  const focus = useFocus();
  const writes = useTaskWrites();
  const addBinding = useAddBinding();
  const [editing, setEditing] = useState<EditorTarget | null>(null);
  const [noteShown, setNoteShown] = useState<NoteRequest | null>(null);
  const openDraft = useCallback(
    () => setNoteShown({ note: draftNote(crypto.randomUUID(), ALL_SCOPE, new Date().toISOString()), draft: true }),
    [],
  );

  const actionRuns = useMemo(() => {
    const today = todayKey();
    const thisWeek = weekKeyOf(new Date());
    const runs = new Map<string, { label: string; keywords?: string[]; run: () => void }>([
      ["add-task", { label: t("palette.action.addTask"), run: () => undefined }],
      ["new-note", { label: t("palette.action.newNote"), run: openDraft }],
      // one key whatever its state, so the recent list keeps it
      focus.state
        ? ["focus", { label: t("palette.action.stopFocus"), run: () => focus.stop() }]
        : ["focus", { label: t("palette.action.startFocus"), run: () => void navigate({ to: "/focus" }) }],
      ["this-week", { label: t("palette.action.thisWeek"), run: () => void navigate({ to: "/week", search: { date: today } }) }],
      ["next-week", { label: t("palette.action.nextWeek"), run: () => void navigate({ to: "/week", search: { date: shiftWeek(thisWeek, 1) } }) }],
      ["last-week", { label: t("palette.action.lastWeek"), run: () => void navigate({ to: "/week", search: { date: shiftWeek(thisWeek, -1) } }) }],
      theme === "dark"
        ? ["theme", { label: t("palette.action.lightTheme"), run: () => setTheme("light") }]
        : ["theme", { label: t("palette.action.darkTheme"), run: () => setTheme("dark") }],
      ...LOCALES.filter((l) => l.code !== locale).map(
        (l) => [`language-${l.code}`, { label: t("palette.action.language", { name: l.name }), run: () => setLocale(l.code) }] as const,
      ),
      ["shortcuts", { label: t("palette.action.shortcuts"), run: () => onShortcutsChange(true) }],
      ["sign-out", { label: t("palette.action.signOut"), keywords: [t("sidebar.logout")], run: () => logout() }],
    ]);
    return runs;
  }, [focus, locale, logout, navigate, onShortcutsChange, openDraft, setLocale, setTheme, t, theme]);

  const actions = useMemo<PaletteEntry[]>(
    () => [...actionRuns].map(([id, action]) => ({ key: `action:${id}`, kind: "action", label: action.label, keywords: action.keywords })),
    [actionRuns],
  );
  const records = usePaletteRecords(open || editing !== null, actions);

  const findTask = useCallback(
    (id: string) => records.tasks.find((task) => task.id === id) ?? findCachedTask(client, id),
    [client, records.tasks],
  );
  const editor = useTaskEditorHost({
    target: editing,
    findTask,
    settled: records.tasksRead,
    roles: records.roles,
    onClose: useCallback(() => setEditing(null), []),
    onToCalendar: (task) => void navigate({ to: "/week", search: { placeGoalId: task.id, placeGoalText: task.text } }),
  });

  const run = (entry: PaletteEntry) => {
    const split = entry.key.indexOf(":");
    const kind = entry.key.slice(0, split);
    const id = entry.key.slice(split + 1);
    onOpenChange(false);
    if (kind === "action") actionRuns.get(id)?.run();
    else if (kind === "screen") void navigate({ to: id });
    else if (kind === "role") void navigate({ to: "/roles/$roleId", params: { roleId: id } });
    else if (kind === "project") void navigate({ to: "/projects/$projectId", params: { projectId: id } });
    else if (kind === "tag") void navigate({ to: "/tags/$tagId", params: { tagId: id } });
    else if (kind === "goal" || kind === "dream") void navigate({ to: "/goals", search: { goal: id } });
    else if (kind === "task") setEditing({ taskId: id, bindingId: null });
    else if (kind === "note") {
      const note = records.notes.find((n) => n.id === id);
      if (note) setNoteShown({ note, draft: false });
    }
  };

  const quickAdd = async (result: QuickAddResult) => {
    const plan = quickAddPlan(result, todayKey());
    onOpenChange(false);
    const task = await writes.createTask(plan.input);
    if (!task) return;
    if (plan.binding) addBinding.mutate({ taskId: task.id, ...plan.binding });
    if (plan.repeat) writes.addRepeat(task, plan.repeat);
    if (plan.tagIds.length > 0) writes.changeTask(task, { tagIds: plan.tagIds });
  };

  return (
    <>
      <CommandPalette open={open} onOpenChange={onOpenChange} startText={startText} takeTyped={takeTyped} records={records} onRun={run} onQuickAdd={quickAdd} />
      <ShortcutsDialog open={shortcutsOpen} onOpenChange={onShortcutsChange} />
      {editor}
      {noteShown ? <PaletteNote request={noteShown} /> : null}
    </>
  );
}

interface NoteRequest {
  note: Note;
  /** A new note, made once it has text. */
  draft: boolean;
}

/**
 * The note dialog for a note the palette opened. Mounted only once one is asked for, so that the palette reads
 * nothing from the service before it is used.
 */
function PaletteNote({ request }: { request: NoteRequest }) {
  const lookups = useNoteLookups();
  const { open, openDraft, element } = useNoteDialogs(lookups);
  useEffect(() => {
    if (request.draft) openDraft(request.note);
    else open(request.note);
  }, [request, open, openDraft]);
  return element;
}
