import { useId } from "react";
import { Button } from "@/ui/button";

export interface StepperProps {
  label: string;
  /** The shown value ("45m", "3"). */
  text: string;
  /** Null disables the button. */
  onDecrement: (() => void) | null;
  onIncrement: (() => void) | null;
}

/** A value between a minus and a plus button, under its label. */
export function Stepper({ label, text, onDecrement, onIncrement }: StepperProps) {
  const labelId = useId();
  return (
    <div className="flex flex-col gap-2">
      <span id={labelId} className="text-sm font-medium">
        {label}
      </span>
      <div role="group" aria-labelledby={labelId} className="flex items-center gap-3">
        <Button
          variant="outlined"
          size="icon"
          aria-label={`${label} −`}
          disabled={!onDecrement}
          onClick={() => onDecrement?.()}
        >
          <span aria-hidden="true">−</span>
        </Button>
        <output aria-live="polite" aria-labelledby={labelId} className="min-w-16 text-center text-sm tabular-nums">
          {text}
        </output>
        <Button
          variant="outlined"
          size="icon"
          aria-label={`${label} +`}
          disabled={!onIncrement}
          onClick={() => onIncrement?.()}
        >
          <span aria-hidden="true">+</span>
        </Button>
      </div>
    </div>
  );
}
