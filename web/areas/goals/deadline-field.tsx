import { X } from "lucide-react";
import { useState, type KeyboardEvent } from "react";
import { useT } from "@/core/i18n";
import { Button } from "@/ui/button";
import { Input } from "@/ui/input";
import { isSettledDeadline } from "./ambition-lists";

export interface DeadlineFieldProps {
  id: string;
  /** The stored deadline, YYYY-MM-DD, or null. */
  value: string | null;
  onChange: (deadline: string | null) => void;
}

/**
 * The system date input of a goal's deadline, with a clear button while one is set. A date chosen whole
 * (from the picker, or once its year has four digits) is stored at once; what the keyboard leaves half
 * typed waits for Enter or for the field to be left, so the partial years the input reports on the way
 * ("0002-03-15") are never stored, and a field left empty stores no deadline.
 */
export function DeadlineField({ id, value, onChange }: DeadlineFieldProps) {
  const { t } = useT();
  const stored = value ?? "";
  const [draft, setDraft] = useState(stored);
  const [focused, setFocused] = useState(false);
  const [shown, setShown] = useState(stored);
  // The last value handed on, so that leaving the field does not send again what a change already sent.
  const [sent, setSent] = useState(stored);
  // A new stored value shows unless the user is typing in the field.
  if (stored !== shown && !focused) {
    setShown(stored);
    setDraft(stored);
    setSent(stored);
  }

  const commit = (text: string) => {
    if (text === sent) return;
    setSent(text);
    onChange(text === "" ? null : text);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") commit(draft);
  };

  return (
    <div className="flex items-center gap-1">
      <Input
        id={id}
        type="date"
        className="w-auto"
        value={draft}
        onFocus={() => setFocused(true)}
        onChange={(event) => {
          const text = event.target.value;
          setDraft(text);
          if (isSettledDeadline(text)) commit(text);
        }}
        onKeyDown={onKeyDown}
        onBlur={() => {
          setFocused(false);
          commit(draft);
        }}
      />
      {value ? (
        <Button
          variant="plain"
          size="icon"
          className="size-8"
          aria-label={t("common.clear")}
          title={t("common.clear")}
          onClick={() => {
            setDraft("");
            commit("");
          }}
        >
          <X aria-hidden="true" />
        </Button>
      ) : null}
    </div>
  );
}
