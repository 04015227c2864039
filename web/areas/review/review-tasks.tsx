import { CheckCircle2, Circle, Target } from "lucide-react";
import { useT } from "@/core/i18n";
import { ProjectStatusLabel } from "@/areas/projects";
import type { ScopeProject } from "@/planning/scope-picker";
import { TaskFlag, hasFlag, trackerDone, type Task } from "@/planning/tasks";
import { parseDateKey } from "@/planning/calendar";
import { cn } from "@/ui/cn";
import { isAchieved, tasksByProject } from "./review-rules";

/** The week's tasks grouped by project, each group with achieved/total. */
export function ReviewTasks({ weekKey, tasks, projects }: { weekKey: string; tasks: readonly Task[]; projects: readonly ScopeProject[] }) {
  const { t } = useT();
  if (tasks.length === 0) return <p className="mt-8 text-center text-sm text-muted-foreground">{t("review.noTasks")}</p>;
  const groups = tasksByProject(tasks, projects.map((p) => p.id));
  return (
    <div className="flex flex-col gap-5">
      {groups.map((group) => {
        const project = group.key.kind === "project" ? projects.find((p) => p.id === (group.key as { projectId: string }).projectId) : undefined;
        const achieved = group.tasks.filter((task) => isAchieved(task, weekKey)).length;
        const key = group.key.kind === "project" ? group.key.projectId : "none";
        return (
          <section key={key} className="flex flex-col gap-1">
            <h2 className="flex items-center gap-2 text-sm font-semibold">
              {project ? (
                <ProjectStatusLabel project={project} className="min-w-0 flex-1 truncate" />
              ) : (
                <>
                  <span className="size-3 shrink-0 rounded-full border-2 border-muted-foreground/60" aria-hidden="true" />
                  <span className="min-w-0 flex-1 truncate">{t("week.noProject")}</span>
                </>
              )}
              <span className="tabular-nums font-normal text-muted-foreground">
                {achieved}/{group.tasks.length}
              </span>
            </h2>
            <table className="w-full text-sm">
              <tbody>
                {group.tasks.map((task) => {
                  const done = isAchieved(task, weekKey);
                  const tracker = hasFlag(task.flags, TaskFlag.RegularTarget);
                  return (
                    <tr key={task.id} className="border-b last:border-0">
                      <td className="w-7 py-1.5 align-top">
                        {done ? (
                          <CheckCircle2 className="size-4 text-primary" aria-label="✓" role="img" />
                        ) : (
                          <Circle className="size-4 text-muted-foreground" aria-hidden="true" />
                        )}
                      </td>
                      <td className={cn("py-1.5", done && "text-muted-foreground line-through")}>
                        <span className="line-clamp-2 wrap-anywhere">{task.text}</span>
                      </td>
                      <td className="w-px py-1.5 text-right whitespace-nowrap">
                        {tracker ? (
                          <span className="inline-flex items-center gap-1 rounded-full border px-2 py-0.5 text-xs tabular-nums">
                            <Target className="size-3" aria-hidden="true" />
                            {trackerDone(task, parseDateKey(weekKey))}/{task.targetCount}
                          </span>
                        ) : null}
                      </td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
          </section>
        );
      })}
    </div>
  );
}
