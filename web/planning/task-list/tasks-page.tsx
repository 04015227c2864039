import { useQuery } from "@tanstack/react-query";
import { ArrowDownWideNarrow, Plus, Users } from "lucide-react";
import { useCallback, useMemo, useState } from "react";
import { useScopeFilter } from "@/areas/focus";
import { useListOccurrences, useOccurrencePreview, type Occurrence } from "@/areas/anniversaries";
import { rolesQueries } from "@/areas/roles";
import { TagKindMark, tagsQueries } from "@/areas/tags";
import { useT } from "@/core/i18n";
import { usePageHeader } from "@/core/page-header";
import { QuickAddButton } from "@/planning/command-palette";
import { ScopePicker } from "@/planning/scope-picker";
import { ALL_SCOPE, Priority } from "@/planning/tasks";
import { Button } from "@/ui/button";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "@/ui/tabs";
import { ChoiceMenu } from "./choice-menu";
import { readGrouping, storeGrouping } from "./grouping";
import { NewTaskDialog, type NewTaskStart } from "./new-task-dialog";
import type { DateOccurrence, Grouping } from "./plan-groups";
import { PriorityFilter } from "./priority-filter";
import { SearchBox } from "./search-box";
import { TagFilter, type FilterTag } from "./tag-filter";
import { TaskList, type NewTaskDefaults, type TaskListTab } from "./task-list";

type TasksDialog = { kind: "new-task"; start: NewTaskStart } | null;

const TABS: readonly TaskListTab[] = ["tasks", "repeating", "paused", "closed"];

/** The "/tasks" screen: the user's tasks outside the calendar, by day, role or project, in four tabs. */
export function TasksPage() {
  const { t } = useT();
  const roles = useQuery(rolesQueries.all());
  const tags = useQuery(tagsQueries.all());
  const filterTags = useMemo<FilterTag[]>(
    () => (tags.data ?? []).map((tag) => ({ id: tag.id, name: tag.name, icon: <TagKindMark kind={tag.kind} /> })),
    [tags.data],
  );
  // Opens narrowed to the running focus and follows it when it changes.
  const [scope, setScope] = useScopeFilter(ALL_SCOPE);
  const [priority, setPriority] = useState<number | null>(null);
  const [tagId, setTagId] = useState<string | null>(null);
  const [search, setSearch] = useState("");
  const [tab, setTab] = useState<TaskListTab>("tasks");
  const [grouping, setGrouping] = useState<Grouping>(readGrouping);
  const [dialog, setDialog] = useState<TasksDialog>(null);
  const [openTaskId, setOpenTaskId] = useState<string | null>(null);
  const title = t("tasks.title");

  const clearOpenTask = useCallback(() => setOpenTaskId(null), []);

  // The dates to come (today to 30 days ahead) among the days of the plan, each opening its preview.
  const occurrences = useListOccurrences(new Date());
  const preview = useOccurrencePreview();
  const openOccurrence = useCallback(
    (shown: DateOccurrence) => {
      const found = occurrences.find((o) => o.anniversary.id === shown.anniversary.id && o.dateKey === shown.dateKey);
      if (found) preview.open(found as Occurrence);
    },
    [occurrences, preview],
  );

  const chooseGrouping = useCallback((next: Grouping) => {
    setGrouping(next);
    storeGrouping(next);
  }, []);

  const openNewTask = useCallback(
    (defaults: NewTaskDefaults = {}) =>
      setDialog({
        kind: "new-task",
        start: {
          scope: defaults.scope ?? scope,
          priority: defaults.priority ?? priority ?? Priority.Normal,
          date: defaults.date ?? null,
        },
      }),
    [scope, priority],
  );

  const header = useMemo(
    () => (
      <>
        <h1 className="min-w-0 flex-1 truncate text-base font-semibold">{title}</h1>
        {tab === "tasks" ? (
          <ChoiceMenu
            align="end"
            value={grouping}
            choices={[
              { value: "role", label: t("tasks.groupByRole"), icon: <Users aria-hidden="true" /> },
              { value: "priority", label: t("tasks.groupByPriority"), icon: <ArrowDownWideNarrow aria-hidden="true" /> },
            ]}
            onChoose={chooseGrouping}
            trigger={
              <Button
                variant="plain"
                size="icon"
                className="size-8"
                aria-label={grouping === "role" ? t("tasks.groupByRole") : t("tasks.groupByPriority")}
                title={grouping === "role" ? t("tasks.groupByRole") : t("tasks.groupByPriority")}
              >
                {grouping === "role" ? <Users aria-hidden="true" /> : <ArrowDownWideNarrow aria-hidden="true" />}
              </Button>
            }
          />
        ) : null}
        <QuickAddButton />
        <Button size="small" onClick={() => openNewTask()}>
          <Plus aria-hidden="true" />
          {t("common.add")}
        </Button>
      </>
    ),
    [title, tab, grouping, chooseGrouping, openNewTask, t],
  );
  usePageHeader(header, title);

  const tabLabels: Record<TaskListTab, string> = {
    tasks: t("tasks.list"),
    repeating: t("tasks.repeating"),
    paused: t("roles.paused"),
    closed: t("roles.closedTasks"),
  };

  return (
    <main className="h-full overflow-y-auto p-4 md:p-0">
      {roles.isPending ? (
        <p className="mt-16 text-center text-sm text-muted-foreground">{t("common.loading")}</p>
      ) : (
        <div className="mx-auto flex max-w-4xl flex-col gap-3">
          <div className="flex flex-wrap items-center gap-2">
            <SearchBox value={search} onChange={setSearch} placeholder={t("tasks.search")} className="min-w-48 flex-1" />
            <ScopePicker value={scope} onChange={setScope} roles={roles.data ?? []} compact />
            <PriorityFilter value={priority} onChange={setPriority} />
            <TagFilter tags={filterTags} value={tagId} onChange={setTagId} />
          </div>
          <Tabs value={tab} onValueChange={(next) => setTab(next as TaskListTab)} className="flex flex-col gap-3">
            {/* Laid out from the start: a strip wider than the screen scrolls to every tab, none cut at the left. */}
            <TabsList className="max-w-full justify-start self-start overflow-x-auto">
              {TABS.map((key) => (
                <TabsTrigger key={key} value={key}>
                  {tabLabels[key]}
                </TabsTrigger>
              ))}
            </TabsList>
            <TabsContent value={tab}>
              <TaskList
                scope={scope}
                priority={priority}
                tagId={tagId}
                search={search}
                roles={roles.data ?? []}
                tab={tab}
                grouping={grouping}
                openTaskId={openTaskId}
                onOpenedTask={clearOpenTask}
                onAdd={openNewTask}
                dateOccurrences={occurrences}
                onOpenOccurrence={openOccurrence}
              />
            </TabsContent>
          </Tabs>
        </div>
      )}
      <NewTaskDialog
        open={dialog?.kind === "new-task"}
        start={dialog?.start ?? { scope, priority: priority ?? Priority.Normal, date: null }}
        roles={roles.data ?? []}
        onClose={() => setDialog(null)}
        onCreated={setOpenTaskId}
      />
      {preview.dialog}
    </main>
  );
}
