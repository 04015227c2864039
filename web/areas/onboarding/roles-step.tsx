import { Check, Plus, X } from "lucide-react";
import { useEffect, useId, useState, type FormEvent } from "react";
import { RoleBadge } from "@/areas/roles";
import { useT } from "@/core/i18n";
import { Button } from "@/ui/button";
import { Input } from "@/ui/input";
import type { CustomRole, RoleSuggestion } from "./onboarding-rules";
import { Pill } from "./pill";

/** How long the locked role's explanation stays. */
export const LOCKED_TIP_MS = 4000;

export interface RolesStepProps {
  offered: readonly RoleSuggestion[];
  isSelected: (suggestion: RoleSuggestion) => boolean;
  custom: readonly CustomRole[];
  onToggle: (suggestion: RoleSuggestion) => void;
  onAddCustom: (name: string) => void;
  onRemoveCustom: (key: string) => void;
}

/** The suggested roles as chips, the user's own roles, and the field that adds one. */
export function RolesStep({ offered, isSelected, custom, onToggle, onAddCustom, onRemoveCustom }: RolesStepProps) {
  const { t } = useT();
  const tipId = useId();
  const [tip, setTip] = useState(false);
  const [name, setName] = useState("");

  useEffect(() => {
    if (!tip) return;
    const timer = setTimeout(() => setTip(false), LOCKED_TIP_MS);
    return () => clearTimeout(timer);
  }, [tip]);

  const add = (event: FormEvent) => {
    event.preventDefault();
    if (name.trim() === "") return;
    onAddCustom(name);
    setName("");
  };

  return (
    <div className="grid gap-4">
      <ul className="flex flex-wrap gap-2">
        {offered.map((s) => {
          const selected = isSelected(s);
          return (
            <li key={s.key} className="relative">
              {s.locked && tip ? (
                <span
                  id={tipId}
                  role="tooltip"
                  className="absolute bottom-full left-0 z-10 mb-2 w-64 rounded-md border bg-popover px-3 py-2 text-xs text-popover-foreground shadow-md"
                >
                  {t("onboarding.roles.locked")}
                </span>
              ) : null}
              <Pill
                pressed={selected}
                aria-describedby={s.locked && tip ? tipId : undefined}
                onClick={() => (s.locked ? setTip(true) : onToggle(s))}
              >
                <RoleBadge iconName={s.icon} color={s.color} size="xs" />
                {t(s.label)}
                {selected ? <Check className="size-3.5" aria-hidden="true" /> : null}
              </Pill>
            </li>
          );
        })}
        {custom.map((role) => (
          <li key={role.key} className="inline-flex items-center gap-1.5 rounded-full border border-primary py-1 pr-1 pl-3 text-sm">
            <RoleBadge iconName={role.icon} color={role.color} size="xs" />
            {role.name}
            <button
              type="button"
              aria-label={t("onboarding.roles.remove", { name: role.name })}
              title={t("onboarding.roles.remove", { name: role.name })}
              onClick={() => onRemoveCustom(role.key)}
              className="rounded-full p-1 text-muted-foreground outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring"
            >
              <X className="size-3.5" aria-hidden="true" />
            </button>
          </li>
        ))}
      </ul>
      <form onSubmit={add} className="flex gap-2">
        <Input
          value={name}
          maxLength={200}
          placeholder={t("onboarding.roles.customPlaceholder")}
          aria-label={t("onboarding.roles.customPlaceholder")}
          onChange={(event) => setName(event.target.value)}
        />
        <Button
          type="submit"
          variant="outlined"
          size="icon"
          disabled={name.trim() === ""}
          aria-label={t("onboarding.roles.addCustom")}
          title={t("onboarding.roles.addCustom")}
        >
          <Plus aria-hidden="true" />
        </Button>
      </form>
    </div>
  );
}
