import { RoleBadge } from "@/areas/roles";
import { useT } from "@/core/i18n";
import { Input } from "@/ui/input";
import type { SelectedRole } from "./onboarding-rules";

export interface TasksStepProps {
  roles: readonly SelectedRole[];
  tasks: Readonly<Record<string, string>>;
  onChange: (roleKey: string, text: string) => void;
}

/** One task field per selected role. */
export function TasksStep({ roles, tasks, onChange }: TasksStepProps) {
  const { t } = useT();
  if (roles.length === 0) return <p className="text-sm text-muted-foreground">{t("onboarding.tasks.empty")}</p>;
  return (
    <ul className="grid gap-2">
      {roles.map((role) => (
        <li key={role.key} className="flex items-center gap-2">
          <RoleBadge iconName={role.icon} color={role.color} size="sm" />
          <span className="w-28 shrink-0 truncate text-sm" title={role.name}>
            {role.name}
          </span>
          <Input
            value={tasks[role.key] ?? ""}
            maxLength={500}
            aria-label={t("onboarding.tasks.taskFor", { name: role.name })}
            onChange={(event) => onChange(role.key, event.target.value)}
          />
        </li>
      ))}
    </ul>
  );
}
