import { useQuery } from "@tanstack/react-query";
import { Plus } from "lucide-react";
import { useMemo, useState } from "react";
import { EmptyState } from "@/core/empty-state";
import { useT } from "@/core/i18n";
import { usePageHeader } from "@/core/page-header";
import { Button } from "@/ui/button";
import { newRole, rolesQueries, useCreateRole } from "./api";
import { NewRoleDialog } from "./new-role-dialog";
import { RoleCard } from "./role-card";

type RolesDialog = { kind: "new-role" } | null;

/** The roles screen: every role as a card, in the service's order. */
export function RolesPage() {
  const { t } = useT();
  const roles = useQuery(rolesQueries.all());
  const create = useCreateRole();
  const [dialog, setDialog] = useState<RolesDialog>(null);
  const hasRoles = (roles.data?.length ?? 0) > 0;
  const title = t("roles.title");

  const header = useMemo(
    () => (
      <>
        <h1 className="min-w-0 flex-1 truncate text-base font-semibold">{title}</h1>
        {hasRoles ? (
          <Button size="small" onClick={() => setDialog({ kind: "new-role" })}>
            <Plus aria-hidden="true" />
            {t("common.add")}
          </Button>
        ) : null}
      </>
    ),
    [hasRoles, title, t],
  );
  usePageHeader(header, title);

  let body;
  if (roles.isPending) {
    body = <p className="mt-16 text-center text-sm text-muted-foreground">{t("common.loading")}</p>;
  } else if (!hasRoles) {
    body = roles.data ? (
      <EmptyState
        title={t("roles.empty")}
        hint={t("roles.emptyHint")}
        actionLabel={t("roles.createRole")}
        onAction={() => setDialog({ kind: "new-role" })}
      />
    ) : null;
  } else {
    body = (
      <div className="grid grid-cols-1 gap-4 min-[40rem]:grid-cols-2 min-[80rem]:grid-cols-3">
        {roles.data?.map((role) => <RoleCard key={role.id} role={role} />)}
      </div>
    );
  }

  return (
    <main className="h-full overflow-y-auto p-4 md:p-0">
      {body}
      <NewRoleDialog
        open={dialog?.kind === "new-role"}
        onOpenChange={(open) => setDialog(open ? { kind: "new-role" } : null)}
        onCreate={(name) => create.mutate(newRole(name))}
      />
    </main>
  );
}
