import { SignalHigh } from "lucide-react";
import { useT } from "@/core/i18n";
import { PRIORITY_MENU_ORDER, PriorityMark, priorityLabelKey } from "@/planning/tasks";
import { Button } from "@/ui/button";
import { ChoiceMenu } from "./choice-menu";

const ANY = "any";

/**
 * The priority filter: an icon button while any priority goes, else the chosen priority's mark and label
 * (the mark untitled there: the label names it).
 */
export function PriorityFilter({ value, onChange }: { value: number | null; onChange: (value: number | null) => void }) {
  const { t } = useT();
  const choices = [
    { value: ANY, label: t("tasks.priorityAll") },
    ...PRIORITY_MENU_ORDER.map((priority) => ({
      value: String(priority),
      label: t(priorityLabelKey(priority)),
      icon: <PriorityMark priority={priority} />,
    })),
  ];
  const trigger =
    value === null ? (
      <Button variant="outlined" size="icon" aria-label={t("tasks.priorityAll")} title={t("tasks.priorityAll")}>
        <SignalHigh aria-hidden="true" />
      </Button>
    ) : (
      <Button variant="outlined">
        <PriorityMark priority={value} />
        {t(priorityLabelKey(value))}
      </Button>
    );
  return (
    <ChoiceMenu
      trigger={trigger}
      value={value === null ? ANY : String(value)}
      choices={choices}
      onChoose={(next) => onChange(next === ANY ? null : Number(next))}
    />
  );
}
