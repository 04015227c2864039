import { useId } from "react";
import { Input } from "@/ui/input";
import { KEY_NAME_MAX_LENGTH } from "./api";

interface KeyNameFieldProps {
  value: string;
  onChange: (value: string) => void;
  label: string;
  placeholder: string;
  /** The service's refusal, shown under the field and read out with it. */
  failure?: string;
}

/** The name of a new key (assistant or calendar), focused when its dialog opens. */
export function KeyNameField({ value, onChange, label, placeholder, failure }: KeyNameFieldProps) {
  const errorId = useId();
  return (
    <div className="grid gap-1.5">
      <Input
        autoFocus
        value={value}
        maxLength={KEY_NAME_MAX_LENGTH}
        onChange={(event) => onChange(event.target.value)}
        placeholder={placeholder}
        aria-label={label}
        aria-invalid={failure ? true : undefined}
        aria-describedby={failure ? errorId : undefined}
      />
      {failure ? (
        <p id={errorId} role="alert" className="text-sm text-destructive">
          {failure}
        </p>
      ) : null}
    </div>
  );
}
