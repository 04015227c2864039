import { FolderKanban, Search } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { RoleBadge } from "@/areas/roles";
import { useT } from "@/core/i18n";
import { projectsOfRoles, type ScopeRole } from "@/planning/scope-picker";
import { Priority, PriorityMark, useWeekTasks, type Task } from "@/planning/tasks";
import { Dialog, DialogContent, DialogTitle } from "@/ui/dialog";
import { Input } from "@/ui/input";
import { Tabs, TabsList, TabsTrigger } from "@/ui/tabs";
import { PICK_TABS, pickGroups, type PickGroup, type PickTab } from "./pick-groups";

export interface PickDialogProps {
  open: boolean;
  weekKey: string;
  roles: readonly ScopeRole[];
  /** The tab shown; it stays for the next opening. */
  tab: PickTab;
  onTabChange: (tab: PickTab) => void;
  onPick: (task: Task) => void;
  onClose: () => void;
}

function GroupHeading({ group, roles }: { group: PickGroup; roles: readonly ScopeRole[] }) {
  const { t } = useT();
  if (group.kind === "plain") return null;
  let content;
  if (group.kind === "project") {
    const project = projectsOfRoles(roles).find((p) => p.id === group.projectId);
    content = (
      <>
        <FolderKanban className="size-4" aria-hidden="true" />
        <span className="truncate">{project?.name}</span>
      </>
    );
  } else if (group.kind === "role") {
    const role = roles.find((r) => r.id === group.roleId);
    content = (
      <>
        <RoleBadge iconName={role?.iconName} color={role?.color} size="2xs" />
        <span className="truncate">{role?.name}</span>
      </>
    );
  } else {
    content = <span>{t("week.noRole")}</span>;
  }
  return <h3 className="flex items-center gap-1.5 px-2 pt-2 pb-1 text-xs font-medium text-muted-foreground">{content}</h3>;
}

/**
 * "Add existing task": the week's open tasks on three tabs (tasks by project and role, trackers,
 * weekly), narrowed by a search; choosing one places it at the slot or day that was chosen. The week's
 * list is read only while the dialog is open.
 */
export function PickDialog({ open, weekKey, roles, tab, onTabChange, onPick, onClose }: PickDialogProps) {
  const { t, locale } = useT();
  const [search, setSearch] = useState("");
  const searchRef = useRef<HTMLInputElement | null>(null);
  const list = useWeekTasks(weekKey, open);

  useEffect(() => {
    if (!open) setSearch("");
  }, [open]);

  const projects = useMemo(() => projectsOfRoles(roles), [roles]);
  const groups = useMemo(
    () => pickGroups(list.data ?? [], { tab, search, locale, roles, projects }),
    [list.data, tab, search, locale, roles, projects],
  );

  const tabLabels: Record<PickTab, string> = {
    tasks: t("tasks.list"),
    tracker: t("tasks.regular"),
    weekly: t("week.repeatWeekly"),
  };

  return (
    <Dialog open={open} onOpenChange={(next) => (next ? undefined : onClose())}>
      <DialogContent
        closeLabel={t("common.close")}
        aria-describedby={undefined}
        className="flex max-h-[min(36rem,calc(100dvh-2rem))] flex-col"
        onOpenAutoFocus={(event) => {
          event.preventDefault();
          searchRef.current?.focus();
        }}
      >
        <DialogTitle>{t("week.addExistingTask")}</DialogTitle>
        <Tabs value={tab} onValueChange={(next) => onTabChange(next as PickTab)}>
          <TabsList>
            {PICK_TABS.map((key) => (
              <TabsTrigger key={key} value={key}>
                {tabLabels[key]}
              </TabsTrigger>
            ))}
          </TabsList>
        </Tabs>
        <div className="relative">
          <Search className="pointer-events-none absolute top-1/2 left-2.5 size-4 -translate-y-1/2 text-muted-foreground" aria-hidden="true" />
          <Input
            ref={searchRef}
            type="search"
            value={search}
            onChange={(event) => setSearch(event.target.value)}
            placeholder={t("tasks.search")}
            aria-label={t("tasks.search")}
            className="pl-8"
          />
        </div>
        <div className="min-h-24 flex-1 overflow-y-auto" role="region" aria-label={tabLabels[tab]}>
          {list.isPending ? (
            <p className="py-6 text-center text-sm text-muted-foreground">{t("common.loading")}</p>
          ) : groups.length === 0 ? (
            <p className="py-6 text-center text-sm text-muted-foreground">{t("week.pickEmpty")}</p>
          ) : (
            groups.map((group) => (
              <section key={group.key}>
                <GroupHeading group={group} roles={roles} />
                <ul>
                  {group.tasks.map((task) => (
                    <li key={task.id}>
                      <button
                        type="button"
                        onClick={() => onPick(task)}
                        className="flex w-full items-center gap-1.5 rounded-sm px-2 py-1.5 text-left text-sm outline-none hover:bg-accent focus-visible:bg-accent focus-visible:ring-2 focus-visible:ring-ring"
                      >
                        {task.priority !== Priority.Normal ? <PriorityMark priority={task.priority} titled /> : null}
                        <span className="min-w-0 flex-1 truncate">{task.text}</span>
                      </button>
                    </li>
                  ))}
                </ul>
              </section>
            ))
          )}
        </div>
      </DialogContent>
    </Dialog>
  );
}
