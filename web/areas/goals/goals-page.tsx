import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useNavigate, useSearch } from "@tanstack/react-router";
import { Plus, Sparkles, Target } from "lucide-react";
import { useMemo, useState } from "react";
import { rolesQueries, type Role } from "@/areas/roles";
import { useT } from "@/core/i18n";
import { usePageHeader } from "@/core/page-header";
import { todayKey } from "@/planning/calendar";
import { Button } from "@/ui/button";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from "@/ui/dropdown-menu";
import { AmbitionDialog } from "./ambition-dialog";
import { archivedGoals, dreamsOf, openGoals } from "./ambition-lists";
import {
  Stage,
  ambitionsQueries,
  cachedAmbition,
  newAmbition,
  useCreateAmbition,
  useDeleteAmbition,
  useUpdateAmbition,
  type Ambition,
  type AmbitionChange,
} from "./api";
import { DeleteAmbitionDialog } from "./delete-ambition-dialog";
import { DreamsSection } from "./dreams-section";
import { GoalCard } from "./goal-card";
import { GoalsArchive } from "./goals-archive";
import { NewAmbitionDialog } from "./new-ambition-dialog";
import { SectionHeading } from "./section-heading";

/** The screen's own dialogs; the ambition dialog follows the address's `goal` parameter. */
type GoalsDialog = { kind: "create"; stage: typeof Stage.active | typeof Stage.dream } | { kind: "delete"; id: string } | null;

const NO_AMBITIONS: Ambition[] = [];
const NO_ROLES: Role[] = [];

/** Goals and dreams: the open goals by role and deadline, their archive, and the dreams. */
export function GoalsPage() {
  const { t } = useT();
  const search = useSearch({ from: "/signed-in/goals" });
  const navigate = useNavigate();
  const client = useQueryClient();
  const ambitionsQuery = useQuery(ambitionsQueries.all());
  const rolesQuery = useQuery(rolesQueries.all());
  const create = useCreateAmbition();
  const update = useUpdateAmbition();
  const remove = useDeleteAmbition();
  const [dialog, setDialog] = useState<GoalsDialog>(null);
  const [expandedId, setExpandedId] = useState<string | null>(null);

  const ambitions = ambitionsQuery.data ?? NO_AMBITIONS;
  const roles = rolesQuery.data ?? NO_ROLES;
  const goals = useMemo(() => openGoals(ambitions), [ambitions]);
  const archive = useMemo(() => archivedGoals(ambitions), [ambitions]);
  const dreams = useMemo(() => dreamsOf(ambitions), [ambitions]);
  const today = todayKey();

  const openAmbition = (id: string | undefined) =>
    void navigate({ to: "/goals", search: id === undefined ? {} : { goal: id } });

  const title = t("goals.pageTitle");
  const header = useMemo(
    () => (
      <>
        <h1 className="min-w-0 flex-1 truncate text-base font-semibold">{title}</h1>
        <DropdownMenu>
          <DropdownMenuTrigger asChild>
            <Button size="small">
              <Plus aria-hidden="true" />
              {t("common.add")}
            </Button>
          </DropdownMenuTrigger>
          <DropdownMenuContent align="end">
            <DropdownMenuItem onSelect={() => setDialog({ kind: "create", stage: Stage.active })}>
              <Target aria-hidden="true" />
              {t("goals.newGoal")}
            </DropdownMenuItem>
            <DropdownMenuItem onSelect={() => setDialog({ kind: "create", stage: Stage.dream })}>
              <Sparkles aria-hidden="true" />
              {t("dreams.newDream")}
            </DropdownMenuItem>
          </DropdownMenuContent>
        </DropdownMenu>
      </>
    ),
    [title, t],
  );
  usePageHeader(header, title);

  const shown = search.goal === undefined ? undefined : ambitions.find((a) => a.id === search.goal);
  const deleting = dialog?.kind === "delete" ? (ambitions.find((a) => a.id === dialog.id) ?? null) : null;

  // Each change is sent with the whole record as it stands in the cache, so quick edits build on each other.
  const change = (id: string, fields: AmbitionChange) => {
    const current = cachedAmbition(client, id);
    if (current) update.mutate({ ...current, ...fields });
  };

  const submitCreate = (text: string) => {
    if (dialog?.kind !== "create") return;
    create.mutate(newAmbition(text, dialog.stage), {
      onSuccess: (created) => {
        setDialog(null);
        openAmbition(created.id);
      },
    });
  };

  const confirmDelete = (ambition: Ambition) => {
    setDialog(null);
    remove.mutate(ambition.id);
    openAmbition(undefined);
  };

  let body;
  if (ambitionsQuery.isPending) {
    body = <p className="mt-16 text-center text-sm text-muted-foreground">{t("common.loading")}</p>;
  } else {
    body = (
      <div className="mx-auto grid max-w-[42rem] grid-cols-1 gap-8">
        <section aria-labelledby="goals-heading" className="grid grid-cols-1 gap-3">
          <SectionHeading id="goals-heading">{t("goals.title")}</SectionHeading>
          {goals.length === 0 ? (
            <p className="text-sm text-muted-foreground">{t("goals.empty")}</p>
          ) : (
            <ul className="grid grid-cols-1 gap-2">
              {goals.map((goal) => (
                <GoalCard
                  key={goal.id}
                  goal={goal}
                  role={roles.find((r) => r.id === goal.lifeRoleId)}
                  today={today}
                  expanded={expandedId === goal.id}
                  onToggle={() => setExpandedId((id) => (id === goal.id ? null : goal.id))}
                  onEdit={() => openAmbition(goal.id)}
                />
              ))}
            </ul>
          )}
          <GoalsArchive goals={archive} onOpen={(goal) => openAmbition(goal.id)} />
        </section>
        <DreamsSection dreams={dreams} roles={roles} onOpen={(dream) => openAmbition(dream.id)} />
      </div>
    );
  }

  return (
    <main className="h-full overflow-y-auto p-4 md:p-0">
      {body}
      <NewAmbitionDialog
        stage={dialog?.kind === "create" ? dialog.stage : null}
        busy={create.isPending}
        onClose={() => setDialog(null)}
        onCreate={submitCreate}
      />
      <AmbitionDialog
        ambition={deleting ? null : (shown ?? null)}
        roles={roles}
        onClose={() => openAmbition(undefined)}
        onChange={(fields) => shown && change(shown.id, fields)}
        onDelete={() => shown && setDialog({ kind: "delete", id: shown.id })}
      />
      <DeleteAmbitionDialog ambition={deleting} onCancel={() => setDialog(null)} onConfirm={confirmDelete} />
    </main>
  );
}
