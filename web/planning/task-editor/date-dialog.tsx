import { Calendar } from "lucide-react";
import { useId, useState } from "react";
import { Input } from "@/ui/input";
import { isSavableDate, type DateBounds } from "./editor-rules";
import { SubDialog } from "./sub-dialog";

export interface DateDialogProps {
  title: string;
  label: string;
  initial: string;
  bounds: DateBounds;
  onSave: (date: string) => void;
  /** Present only where a date can be removed. */
  onDelete?: () => void;
  onClose: () => void;
}

/** One date to choose, within optional bounds: deadline, postponement, creation and closing dates. */
export function DateDialog({ title, label, initial, bounds, onSave, onDelete, onClose }: DateDialogProps) {
  const id = useId();
  const [date, setDate] = useState(initial);
  return (
    <SubDialog
      title={title}
      onClose={onClose}
      onSave={() => onSave(date)}
      saveDisabled={!isSavableDate(date, bounds)}
      onDelete={onDelete}
    >
      <div className="flex flex-col gap-2">
        <label htmlFor={id} className="flex items-center gap-2 text-sm font-medium">
          <Calendar className="size-4 text-muted-foreground" aria-hidden="true" />
          {label}
        </label>
        <Input
          id={id}
          type="date"
          value={date}
          min={bounds.min}
          max={bounds.max}
          onChange={(event) => setDate(event.target.value)}
        />
      </div>
    </SubDialog>
  );
}
