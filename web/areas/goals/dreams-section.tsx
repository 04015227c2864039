import { RoleBadge, type Role } from "@/areas/roles";
import { useT } from "@/core/i18n";
import { cn } from "@/ui/cn";
import type { Ambition } from "./api";
import { SectionHeading } from "./section-heading";

export interface DreamsSectionProps {
  /** The dreams, newest first. */
  dreams: readonly Ambition[];
  roles: readonly Role[];
  onOpen: (dream: Ambition) => void;
}

/** The dreams: each a row with its role's badge and its words, opening its dialog. */
export function DreamsSection({ dreams, roles, onOpen }: DreamsSectionProps) {
  const { t } = useT();
  return (
    <section aria-labelledby="dreams-heading" className="grid grid-cols-1 gap-3">
      <SectionHeading id="dreams-heading">{t("dreams.title")}</SectionHeading>
      {dreams.length === 0 ? (
        <p className="text-sm text-muted-foreground">{t("dreams.empty")}</p>
      ) : (
        <ul className="divide-y rounded-lg border">
          {dreams.map((dream) => {
            const role = roles.find((r) => r.id === dream.lifeRoleId);
            return (
              <li key={dream.id}>
                <button
                  type="button"
                  onClick={() => onOpen(dream)}
                  className="flex w-full items-start gap-2 px-3 py-2 text-left text-sm outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring"
                >
                  {role ? <RoleBadge iconName={role.iconName} color={role.color} size="sm" /> : null}
                  <span className={cn("min-w-0 flex-1 break-words whitespace-pre-wrap", dream.title === "" && "text-muted-foreground")}>
                    {dream.title || t("dreams.capturePlaceholder")}
                  </span>
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
