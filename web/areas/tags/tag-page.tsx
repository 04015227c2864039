import { useQuery } from "@tanstack/react-query";
import { Link, useNavigate, useParams } from "@tanstack/react-router";
import { ArrowLeft, ChevronDown, ChevronRight, Pencil, Trash2 } from "lucide-react";
import { useCallback, useMemo, useState } from "react";
import { NoteBoard } from "@/areas/notes";
import { rolesQueries } from "@/areas/roles";
import { useT } from "@/core/i18n";
import { usePageHeader } from "@/core/page-header";
import { todayKey } from "@/planning/calendar";
import { useTaskEditorHost, type EditorTarget } from "@/planning/task-editor";
import { TaskRow, projectsInOrder, scopeTextOf, type ListEntry } from "@/planning/task-list";
import { isClosedByToday, type Task } from "@/planning/tasks";
import { ConfirmDialog } from "@/ui/alert-dialog";
import { Button } from "@/ui/button";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem } from "@/ui/dropdown-menu";
import { MoreMenuTrigger } from "@/ui/more-menu-trigger";
import { tagsQueries, useDeleteTag, useUpdateTag } from "./api";
import { TagEditDialog } from "./tag-edit-dialog";
import { TagKindMark } from "./tag-kind";

type TagDialog = "edit" | "delete" | null;

/** The width of the scope column of the tag page's rows. */
const SCOPE_WIDTH = 128;

/** Open tasks first; a task closed today or earlier counts as closed. */
export function splitByClosed(tasks: readonly Task[], today: string): { open: Task[]; closed: Task[] } {
  const closed = tasks.filter((task) => isClosedByToday(task.closedAt, today));
  return { open: tasks.filter((task) => !closed.includes(task)), closed };
}

/** One tag's page: its tasks (open, and closed behind a toggle) and its notes. */
export function TagPage() {
  const { t } = useT();
  const { tagId = "" } = useParams({ strict: false });
  const navigate = useNavigate();
  const tags = useQuery(tagsQueries.all());
  const items = useQuery(tagsQueries.items(tagId));
  const roles = useQuery(rolesQueries.all());
  const update = useUpdateTag();
  const remove = useDeleteTag();
  const tag = tags.data?.find((x) => x.id === tagId);
  const [dialog, setDialog] = useState<TagDialog>(null);
  const [showClosed, setShowClosed] = useState(false);
  const [editor, setEditor] = useState<EditorTarget | null>(null);

  const title = tag ? tag.name : t("tags.title");
  const header = useMemo(
    () => (
      <>
        <Button asChild variant="plain" size="icon" className="size-8">
          <Link to="/tags" aria-label={t("common.back")}>
            <ArrowLeft aria-hidden="true" />
          </Link>
        </Button>
        {tag ? <TagKindMark kind={tag.kind} className="text-muted-foreground" /> : null}
        <h1 className="min-w-0 flex-1 truncate text-base font-semibold">{title}</h1>
        {tag ? (
          <DropdownMenu>
            <MoreMenuTrigger label={t("common.more")} className="size-8" />
            <DropdownMenuContent align="end">
              <DropdownMenuItem onSelect={() => setDialog("edit")}>
                <Pencil aria-hidden="true" />
                {t("tags.edit")}
              </DropdownMenuItem>
              <DropdownMenuItem variant="destructive" onSelect={() => setDialog("delete")}>
                <Trash2 aria-hidden="true" />
                {t("common.delete")}
              </DropdownMenuItem>
            </DropdownMenuContent>
          </DropdownMenu>
        ) : null}
      </>
    ),
    [tag, title, t],
  );
  usePageHeader(header, title);

  const tasks = useMemo(() => items.data?.tasks ?? [], [items.data]);
  const findTask = useCallback((id: string) => tasks.find((task) => task.id === id), [tasks]);
  const closeEditor = useCallback(() => setEditor(null), []);
  const toCalendar = useCallback(
    (task: Pick<Task, "id" | "text">) => void navigate({ to: "/week", search: { placeGoalId: task.id, placeGoalText: task.text } }),
    [navigate],
  );
  const editorDialog = useTaskEditorHost({
    target: editor,
    findTask,
    settled: items.isSuccess && !items.isFetching,
    roles: roles.data ?? [],
    onClose: closeEditor,
    onToCalendar: toCalendar,
  });

  const roleMap = useMemo(() => new Map((roles.data ?? []).map((role) => [role.id, role])), [roles.data]);
  const projects = useMemo(() => new Map(projectsInOrder(roles.data ?? []).map((p) => [p.id, p])), [roles.data]);

  const confirmDelete = () => {
    setDialog(null);
    remove.mutate(tagId);
    void navigate({ to: "/tags" });
  };

  let body;
  if (tags.isPending || (tag && items.isPending)) {
    body = <p className="mt-16 text-center text-sm text-muted-foreground">{t("common.loading")}</p>;
  } else if (!tag) {
    body = tags.data ? <p className="mt-16 text-center text-sm text-muted-foreground">{t("tags.noTags")}</p> : null;
  } else {
    const notes = items.data?.notes ?? [];
    const { open, closed } = splitByClosed(tasks, todayKey());
    const row = (task: Task, isClosed: boolean) => {
      const entry: ListEntry = { task, binding: null, dateKey: "" };
      return (
        <TaskRow
          key={task.id}
          rowId={task.id}
          entry={entry}
          scope={{ ...scopeTextOf(task, roleMap, projects), width: SCOPE_WIDTH }}
          timeColumn={false}
          closed={isClosed}
          onOpen={() => setEditor({ taskId: task.id, bindingId: null })}
        />
      );
    };
    body =
      tasks.length === 0 && notes.length === 0 ? (
        <p className="mt-16 text-center text-sm text-muted-foreground">{t("tags.noItems")}</p>
      ) : (
        <div className="mx-auto flex max-w-4xl flex-col gap-6">
          {tasks.length > 0 ? (
            <section aria-labelledby="tag-tasks" className="flex flex-col gap-2">
              <h2 id="tag-tasks" className="flex items-center gap-2 text-sm font-medium">
                {t("tasks.title")}
                <span className="text-xs text-muted-foreground tabular-nums">{open.length}</span>
              </h2>
              <ul className="flex flex-col rounded-lg border p-1">
                {open.map((task) => row(task, false))}
                {showClosed ? closed.map((task) => row(task, true)) : null}
              </ul>
              {closed.length > 0 ? (
                <Button
                  variant="plain"
                  size="small"
                  className="self-start text-muted-foreground"
                  aria-expanded={showClosed}
                  onClick={() => setShowClosed((on) => !on)}
                >
                  {showClosed ? <ChevronDown aria-hidden="true" /> : <ChevronRight aria-hidden="true" />}
                  {t("roles.closedTasks")} ({closed.length})
                </Button>
              ) : null}
            </section>
          ) : null}
          {notes.length > 0 ? (
            <section aria-labelledby="tag-notes" className="flex flex-col gap-2">
              <h2 id="tag-notes" className="flex items-center gap-2 text-sm font-medium">
                {t("notes.title")}
                <span className="text-xs text-muted-foreground tabular-nums">{notes.length}</span>
              </h2>
              <NoteBoard notes={notes} />
            </section>
          ) : null}
        </div>
      );
  }

  return (
    <main className="h-full overflow-y-auto p-4 md:p-0">
      {body}
      {editorDialog}
      {tag ? (
        <>
          <TagEditDialog
            open={dialog === "edit"}
            tag={tag}
            onClose={() => setDialog(null)}
            onSave={(fields) => update.mutate({ id: tag.id, ...fields })}
          />
          <ConfirmDialog
            open={dialog === "delete"}
            onOpenChange={(next) => setDialog(next ? "delete" : null)}
            title={t("common.delete")}
            description={t("tags.deleteConfirm", { name: tag.name })}
            cancelLabel={t("common.cancel")}
            confirmLabel={t("common.delete")}
            onConfirm={confirmDelete}
          />
        </>
      ) : null}
    </main>
  );
}
