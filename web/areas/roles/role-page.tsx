import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Link, useNavigate, useParams } from "@tanstack/react-router";
import { ArrowLeft, Trash2 } from "lucide-react";
import { useMemo, useState } from "react";
import { InlineEditArea } from "@/areas/markdown";
import { useT } from "@/core/i18n";
import { usePageHeader } from "@/core/page-header";
import { Button } from "@/ui/button";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem } from "@/ui/dropdown-menu";
import { MoreMenuTrigger } from "@/ui/more-menu-trigger";
import { cachedRole, rolesQueries, useDeleteRole, useUpdateRole, type Role } from "./api";
import { DeleteRoleDialog } from "./delete-role-dialog";
import { IconPicker } from "./icon-picker";
import { RoleBadge } from "./role-badge";
import { roleColorOrDefault } from "./role-colors";
import { RoleNameEditor } from "./role-name-editor";

type RoleDialog = "icon" | "delete" | null;

/** One role: its badge, name and description, each edited in place. */
export function RolePage() {
  const { t } = useT();
  const { roleId = "" } = useParams({ strict: false });
  const roles = useQuery(rolesQueries.all());
  const role = roles.data?.find((r) => r.id === roleId);
  const client = useQueryClient();
  const update = useUpdateRole();
  const remove = useDeleteRole();
  const navigate = useNavigate();
  const [dialog, setDialog] = useState<RoleDialog>(null);

  const title = role ? role.name : t("roles.title");
  const header = useMemo(
    () => (
      <>
        <Button asChild variant="plain" size="icon" className="size-8">
          <Link to="/roles" aria-label={t("common.back")}>
            <ArrowLeft aria-hidden="true" />
          </Link>
        </Button>
        {role ? <RoleBadge iconName={role.iconName} color={role.color} size="sm" /> : null}
        <h1 className="min-w-0 flex-1 truncate text-base font-semibold">{title}</h1>
      </>
    ),
    [role, title, t],
  );
  usePageHeader(header, title);

  // Each change is sent with the whole role as it stands in the cache, so quick edits build on each other.
  const save = (change: Partial<Omit<Role, "id">>) => {
    const current = cachedRole(client, roleId) ?? role;
    if (current) update.mutate({ ...current, ...change });
  };

  const confirmDelete = () => {
    if (!role) return;
    remove.mutate(role.id, { onSuccess: () => void navigate({ to: "/roles" }) });
  };

  let body;
  if (roles.isPending) {
    body = <p className="mt-16 text-center text-sm text-muted-foreground">{t("common.loading")}</p>;
  } else if (!role) {
    body = roles.data ? <p className="mt-16 text-center text-sm text-muted-foreground">{t("roles.selectRole")}</p> : null;
  } else {
    body = (
      <div key={role.id} className="mx-auto flex max-w-3xl flex-col gap-4">
        <div className="flex items-center gap-2">
          <Button
            variant="plain"
            size="icon"
            className="size-11 rounded-full"
            aria-label={t("roles.chooseIcon")}
            title={t("roles.chooseIcon")}
            onClick={() => setDialog("icon")}
          >
            <RoleBadge iconName={role.iconName} color={roleColorOrDefault(role.color)} size="lg" />
          </Button>
          <RoleNameEditor name={role.name} onRename={(name) => save({ name })} />
          <DropdownMenu>
            <MoreMenuTrigger label={t("common.more")} />
            <DropdownMenuContent align="end">
              <DropdownMenuItem variant="destructive" onSelect={() => setDialog("delete")}>
                <Trash2 aria-hidden="true" />
                {t("roles.deleteRole")}
              </DropdownMenuItem>
            </DropdownMenuContent>
          </DropdownMenu>
        </div>
        <InlineEditArea
          value={role.description}
          placeholder={t("roles.noGoals")}
          minHeight="6rem"
          onCommit={(description) => save({ description })}
        />
        <IconPicker
          open={dialog === "icon"}
          onOpenChange={(open) => setDialog(open ? "icon" : null)}
          iconName={role.iconName}
          color={role.color}
          onColorChange={(color) => save({ color })}
          onIconChange={(iconName) => save({ iconName })}
        />
        <DeleteRoleDialog
          open={dialog === "delete"}
          onOpenChange={(open) => setDialog(open ? "delete" : null)}
          roleName={role.name}
          onConfirm={confirmDelete}
        />
      </div>
    );
  }

  return <main className="h-full overflow-y-auto p-4 md:p-0">{body}</main>;
}
