import { useQuery } from "@tanstack/react-query";
import { Crosshair, Square } from "lucide-react";
import { useMemo, useState } from "react";
import { ProjectStatusLabel, projectsQueries } from "@/areas/projects";
import { RoleBadge, roleColorOrDefault, rolesQueries } from "@/areas/roles";
import { useT } from "@/core/i18n";
import { usePageHeader } from "@/core/page-header";
import { Button } from "@/ui/button";
import { FocusChooser } from "./focus-chooser";
import { useFocus, useMinuteTick } from "./focus-provider";
import { elapsedMinutes, elapsedText } from "./focus-state";
import { focusedTarget } from "./focused-target";

/** "/focus": starts, changes and stops the focus, and shows how long the running one has lasted. */
export function FocusPage() {
  const { t } = useT();
  const { state, start, stop } = useFocus();
  const roles = useQuery(rolesQueries.all());
  const projects = useQuery(projectsQueries.all());
  const [choosing, setChoosing] = useState(false);
  const now = useMinuteTick();
  const title = t("focus.title");
  const header = useMemo(() => <h1 className="min-w-0 flex-1 truncate text-base font-semibold">{title}</h1>, [title]);
  usePageHeader(header, title);

  const target = state ? focusedTarget(state.scope, roles.data ?? [], projects.data) : null;
  const role = target?.role ?? null;

  return (
    <main className="h-full overflow-y-auto p-4 md:p-0">
      <div className="mx-auto flex max-w-xl flex-col items-center gap-6 pt-8 text-center">
        {state === null ? (
          <>
            <p className="max-w-md text-sm text-muted-foreground">{t("focus.idleHint")}</p>
            <Button onClick={() => setChoosing(true)}>
              <Crosshair aria-hidden="true" />
              {t("focus.start")}
            </Button>
          </>
        ) : (
          <>
            <p className="max-w-md text-sm text-muted-foreground">{t("focus.activeHint")}</p>
            <section
              aria-label={t("focus.title")}
              className="flex w-full flex-col items-center gap-3 rounded-xl border-2 p-6"
              style={{ borderColor: roleColorOrDefault(role?.color) }}
            >
              {role ? (
                <RoleBadge iconName={role.iconName} color={role.color} size="lg" />
              ) : (
                <Crosshair className="size-9 text-muted-foreground" aria-hidden="true" />
              )}
              <p className="max-w-full text-lg font-semibold" data-testid="focus-name">
                {target?.project ? <ProjectStatusLabel project={target.project} /> : (role?.name ?? "…")}
              </p>
              <p className="text-sm text-muted-foreground">
                {t("focus.since")} <span className="tabular-nums text-foreground">{elapsedText(elapsedMinutes(state.startedAt, now))}</span>
              </p>
            </section>
            <div className="flex gap-2">
              <Button variant="outlined" onClick={() => setChoosing(true)}>
                {t("focus.change")}
              </Button>
              <Button variant="destructive" onClick={stop}>
                <Square aria-hidden="true" />
                {t("focus.stop")}
              </Button>
            </div>
          </>
        )}
      </div>
      <FocusChooser open={choosing} onOpenChange={setChoosing} roles={roles.data ?? []} projects={projects.data} current={state?.scope ?? null} onChoose={start} />
    </main>
  );
}
