import { Hash } from "lucide-react";
import type { ReactNode } from "react";
import { useT } from "@/core/i18n";
import { Button } from "@/ui/button";
import { ChoiceMenu } from "./choice-menu";

/** A tag as the filter offers it; `icon` shows its kind. */
export interface FilterTag {
  id: string;
  name: string;
  icon?: ReactNode;
}

const ALL = "";

/** The tag filter: hidden without tags; an icon button while none is chosen, else "#" and the tag's name. */
export function TagFilter({
  tags,
  value,
  onChange,
}: {
  tags: readonly FilterTag[];
  value: string | null;
  onChange: (value: string | null) => void;
}) {
  const { t } = useT();
  if (tags.length === 0) return null;
  const chosen = tags.find((tag) => tag.id === value);
  const trigger = chosen ? (
    <Button variant="outlined" className="max-w-48">
      <span className="truncate">#{chosen.name}</span>
    </Button>
  ) : (
    <Button variant="outlined" size="icon" aria-label={t("tags.tag")} title={t("tags.tag")}>
      <Hash aria-hidden="true" />
    </Button>
  );
  return (
    <ChoiceMenu
      trigger={trigger}
      value={chosen ? chosen.id : ALL}
      choices={[
        { value: ALL, label: t("week.all") },
        ...tags.map((tag) => ({ value: tag.id, label: tag.name, icon: tag.icon ?? <Hash aria-hidden="true" /> })),
      ]}
      onChoose={(next) => onChange(next === ALL ? null : next)}
    />
  );
}
