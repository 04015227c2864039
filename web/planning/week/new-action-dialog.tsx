import { FolderKanban } from "lucide-react";
import { useEffect, useRef, useState, type FormEvent } from "react";
import { RoleBadge } from "@/areas/roles";
import { useT } from "@/core/i18n";
import { ScopePicker, projectsOfRoles, type ScopeRole } from "@/planning/scope-picker";
import { ALL_SCOPE, type Scope } from "@/planning/tasks";
import { Button } from "@/ui/button";
import { Dialog, DialogContent, DialogFormActions, DialogTitle } from "@/ui/dialog";
import { Input } from "@/ui/input";

/** The text field takes focus this long after the dialog opens (once the menu has let go of it). */
const FOCUS_DELAY_MS = 100;

export interface NewActionDialogProps {
  open: boolean;
  roles: readonly ScopeRole[];
  /** The trimmed text and the chosen role or project; the dialog has already closed. */
  onSubmit: (text: string, scope: Scope) => void;
  onClose: () => void;
}

function scopeParts(scope: Scope, roles: readonly ScopeRole[]) {
  const role = scope.type === "all" ? undefined : roles.find((r) => r.id === scope.roleId);
  const project =
    scope.type === "project" ? projectsOfRoles(roles).find((p) => p.id === scope.projectId) : undefined;
  return { role, project };
}

function ScopeTriggerLabel({ scope, roles }: { scope: Scope; roles: readonly ScopeRole[] }) {
  const { t } = useT();
  const { role, project } = scopeParts(scope, roles);
  if (!role && !project) return <span className="truncate text-muted-foreground">{t("week.selectRoleProject")}</span>;
  return (
    <span className="flex min-w-0 items-center gap-1.5">
      {role ? (
        <>
          <RoleBadge iconName={role.iconName} color={role.color} size="xs" />
          <span className="truncate">{role.name}</span>
        </>
      ) : null}
      {project ? (
        <>
          {role ? <span className="text-muted-foreground">›</span> : <FolderKanban aria-hidden="true" />}
          <span className="truncate">{project.name}</span>
        </>
      ) : null}
    </span>
  );
}

/**
 * "New Action": a text and a role or project for a task created at the slot or day that was chosen.
 * It cannot be dismissed by a click outside and has no close button; it closes and resets as soon as
 * it is submitted.
 */
export function NewActionDialog({ open, roles, onSubmit, onClose }: NewActionDialogProps) {
  const { t } = useT();
  const [text, setText] = useState("");
  const [scope, setScope] = useState<Scope>(ALL_SCOPE);
  const [pickerOpen, setPickerOpen] = useState(false);
  const inputRef = useRef<HTMLInputElement | null>(null);
  const triggerRef = useRef<HTMLButtonElement | null>(null);
  const focusTimer = useRef(0);

  useEffect(() => {
    if (!open) return;
    setText("");
    setScope(ALL_SCOPE);
    focusTimer.current = window.setTimeout(() => inputRef.current?.focus(), FOCUS_DELAY_MS);
    return () => window.clearTimeout(focusTimer.current);
  }, [open]);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const trimmed = text.trim();
    if (trimmed === "") return;
    const chosen = scope;
    setText("");
    setScope(ALL_SCOPE);
    onClose();
    onSubmit(trimmed, chosen);
  };

  const scopeName = t("week.selectRoleProject");
  const { role, project } = scopeParts(scope, roles);
  const scopeText = [role?.name, project?.name].filter(Boolean).join(" › ");

  return (
    <Dialog open={open} onOpenChange={(next) => (next ? undefined : onClose())}>
      <DialogContent
        closeLabel={null}
        closesOnOutsideClick={false}
        className="max-w-md"
        onOpenAutoFocus={(event) => event.preventDefault()}
        aria-describedby={undefined}
      >
        <DialogTitle>{t("week.newGoal")}</DialogTitle>
        <form className="grid gap-3" onSubmit={submit}>
          <Input
            ref={inputRef}
            value={text}
            onChange={(event) => setText(event.target.value)}
            placeholder={t("week.goalPlaceholder")}
            aria-label={t("week.goalPlaceholder")}
          />
          <div>
            <Button
              ref={triggerRef}
              variant="outlined"
              aria-haspopup="dialog"
              aria-expanded={pickerOpen}
              aria-label={scopeText ? `${scopeName}: ${scopeText}` : scopeName}
              title={scopeName}
              className="max-w-full min-w-0 justify-start font-normal"
              onClick={() => {
                // The picker opened before the field took the focus keeps it.
                window.clearTimeout(focusTimer.current);
                setPickerOpen(true);
              }}
            >
              <ScopeTriggerLabel scope={scope} roles={roles} />
            </Button>
            <ScopePicker
              value={scope}
              onChange={setScope}
              roles={roles}
              mode="choose"
              anchor={triggerRef}
              open={pickerOpen}
              onOpenChange={setPickerOpen}
            />
          </div>
          <DialogFormActions
            cancelLabel={t("common.cancel")}
            submitLabel={t("common.add")}
            onCancel={onClose}
            submitDisabled={text.trim() === ""}
          />
        </form>
      </DialogContent>
    </Dialog>
  );
}
