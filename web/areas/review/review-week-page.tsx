import { useQuery } from "@tanstack/react-query";
import { Link, Navigate, useParams } from "@tanstack/react-router";
import { ArrowLeft, CalendarCheck } from "lucide-react";
import { useMemo } from "react";
import { projectsQueries } from "@/areas/projects";
import { rolesQueries } from "@/areas/roles";
import { useT } from "@/core/i18n";
import { usePageHeader } from "@/core/page-header";
import { weekKeyOf, weekTitleLabel } from "@/planning/calendar";
import { projectsOfRoles } from "@/planning/scope-picker";
import { taskQueries } from "@/planning/tasks";
import { Button } from "@/ui/button";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "@/ui/tabs";
import { reviewQueries } from "./api";
import { RoleBalance } from "./role-balance";
import { RoleProgress } from "./role-progress";
import { ReviewTasks } from "./review-tasks";
import { ReviewText } from "./review-text";
import { roleProgress, weekOfParam } from "./review-rules";

/**
 * "/review/$weekKey": one week's progress per role, its tasks by project and its review text. Any day of a
 * week opens that week under its Monday's key; a key that names no day shows that there is no such week.
 */
export function ReviewWeekPage() {
  const { weekKey: param } = useParams({ from: "/signed-in/review/$weekKey" });
  const weekKey = weekOfParam(param);
  if (weekKey === null) return <UnknownWeek />;
  if (weekKey !== param) return <Navigate to="/review/$weekKey" params={{ weekKey }} replace />;
  return <ReviewWeek weekKey={weekKey} />;
}

function BackToList() {
  const { t } = useT();
  return (
    <Button asChild variant="plain" size="icon" className="size-8">
      <Link to="/review" aria-label={t("common.back")} title={t("common.back")}>
        <ArrowLeft aria-hidden="true" />
      </Link>
    </Button>
  );
}

function UnknownWeek() {
  const { t } = useT();
  const title = t("review.title");
  const header = useMemo(
    () => (
      <>
        <BackToList />
        <h1 className="min-w-0 flex-1 truncate text-center text-base font-semibold">{title}</h1>
        <span className="size-8" aria-hidden="true" />
      </>
    ),
    [title],
  );
  usePageHeader(header, title);
  return (
    <main className="h-full overflow-y-auto p-4 md:p-0">
      <p className="mt-16 text-center text-sm text-muted-foreground">{t("review.unknownWeek")}</p>
    </main>
  );
}

function ReviewWeek({ weekKey }: { weekKey: string }) {
  const { t, locale } = useT();
  const review = useQuery(reviewQueries.week(weekKey));
  const tasks = useQuery(taskQueries.weekTasks(weekKey));
  const weekRoles = useQuery(rolesQueries.activeFor(weekKey));
  const allRoles = useQuery(rolesQueries.all());
  const current = weekKeyOf(new Date());
  const title = t("review.title");
  const label = weekTitleLabel(weekKey, locale);

  const header = useMemo(
    () => (
      <>
        <BackToList />
        <h1 className="min-w-0 flex-1 truncate text-center text-base font-semibold">{label}</h1>
        {weekKey !== current ? (
          <Button asChild variant="plain" size="icon" className="size-8">
            <Link to="/review/$weekKey" params={{ weekKey: current }} aria-label={t("review.thisWeek")} title={t("review.thisWeek")}>
              <CalendarCheck aria-hidden="true" />
            </Link>
          </Button>
        ) : (
          <span className="size-8" aria-hidden="true" />
        )}
      </>
    ),
    [label, weekKey, current, t],
  );
  usePageHeader(header, title);

  const roles = useMemo(() => weekRoles.data ?? [], [weekRoles.data]);
  const rows = useMemo(
    () => roleProgress(tasks.data ?? [], roles.map((role) => role.id), weekKey),
    [tasks.data, roles, weekKey],
  );
  const projectList = useQuery(projectsQueries.all());
  const projects = useMemo(() => projectList.data ?? projectsOfRoles(allRoles.data ?? []), [projectList.data, allRoles.data]);

  return (
    <main className="h-full overflow-y-auto p-4 md:p-0">
      <div className="mx-auto flex max-w-2xl flex-col gap-4 pb-6">
        {/* Keyed by week: the Summary tab is the one selected whenever a week opens. */}
        <Tabs key={weekKey} defaultValue="summary" className="flex flex-col gap-4">
          <TabsList className="self-start">
            <TabsTrigger value="summary">{t("review.summaryTab")}</TabsTrigger>
            <TabsTrigger value="tasks">{t("review.tasksTab")}</TabsTrigger>
          </TabsList>
          <TabsContent value="summary" className="flex flex-col gap-5">
            {review.isPending ? (
              <p className="mt-8 text-center text-sm text-muted-foreground">{t("common.loading")}</p>
            ) : (
              <>
                <RoleProgress rows={rows} roles={roles} />
                <RoleBalance weekKey={weekKey} roles={allRoles.data ?? roles} />
                <ReviewText key={weekKey} weekKey={weekKey} saved={review.data?.text ?? ""} />
              </>
            )}
          </TabsContent>
          <TabsContent value="tasks">
            {tasks.isPending ? (
              <p className="mt-8 text-center text-sm text-muted-foreground">{t("common.loading")}</p>
            ) : (
              <ReviewTasks weekKey={weekKey} tasks={tasks.data ?? []} projects={projects} />
            )}
          </TabsContent>
        </Tabs>
      </div>
    </main>
  );
}
