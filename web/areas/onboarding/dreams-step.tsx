import { Plus } from "lucide-react";
import { useT } from "@/core/i18n";
import { Button } from "@/ui/button";
import { Input } from "@/ui/input";

export interface DreamsStepProps {
  dreams: readonly string[];
  onChange: (index: number, text: string) => void;
  onAdd: () => void;
}

/** One field per dream, and a button for one more. */
export function DreamsStep({ dreams, onChange, onAdd }: DreamsStepProps) {
  const { t } = useT();
  return (
    <div className="grid gap-2">
      {dreams.map((dream, index) => (
        <Input
          key={index}
          value={dream}
          maxLength={500}
          placeholder={t("dreams.capturePlaceholder")}
          aria-label={t("onboarding.dreams.item", { n: index + 1 })}
          onChange={(event) => onChange(index, event.target.value)}
        />
      ))}
      <div>
        <Button variant="outlined" size="small" onClick={onAdd}>
          <Plus aria-hidden="true" />
          {t("common.add")}
        </Button>
      </div>
    </div>
  );
}
