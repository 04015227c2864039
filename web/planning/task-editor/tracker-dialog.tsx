import { useState } from "react";
import { useT } from "@/core/i18n";
import { Stepper } from "./stepper";
import { SubDialog } from "./sub-dialog";

export interface TrackerDialogProps {
  /** The current weekly target. */
  targetCount: number;
  /** Whether the task is a tracker already (only then can it be taken back). */
  isTracker: boolean;
  onSave: (count: number) => void;
  onDelete: () => void;
  onClose: () => void;
}

/** How many times a week a tracker is wanted: at least once, no upper limit. */
export function TrackerDialog({ targetCount, isTracker, onSave, onDelete, onClose }: TrackerDialogProps) {
  const { t } = useT();
  const [count, setCount] = useState(Math.max(1, targetCount));
  return (
    <SubDialog
      title={t("week.regularTarget")}
      onClose={onClose}
      onSave={() => onSave(count)}
      onDelete={isTracker ? onDelete : undefined}
    >
      <Stepper
        label={t("week.targetCount")}
        text={String(count)}
        onDecrement={count > 1 ? () => setCount(count - 1) : null}
        onIncrement={() => setCount(count + 1)}
      />
    </SubDialog>
  );
}
