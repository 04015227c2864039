import { useState, type FormEvent } from "react";
import { useT } from "@/core/i18n";
import { Dialog, DialogContent, DialogFormActions, DialogHeader, DialogTitle } from "@/ui/dialog";
import { Input } from "@/ui/input";
import { Stage } from "./api";

export interface NewAmbitionDialogProps {
  /** The stage of what is created: a goal (Active) or a dream; null when closed. */
  stage: typeof Stage.active | typeof Stage.dream | null;
  onClose: () => void;
  /** Receives the trimmed, non-empty text; the dialog stays open until the caller closes it. */
  onCreate: (title: string) => void;
  busy: boolean;
}

/** Asks for the title of a new goal or dream. */
export function NewAmbitionDialog({ stage, onClose, onCreate, busy }: NewAmbitionDialogProps) {
  const { t } = useT();
  const [title, setTitle] = useState("");
  const [openedFor, setOpenedFor] = useState(stage);
  if (openedFor !== stage) {
    // Every opening starts empty.
    setOpenedFor(stage);
    if (stage !== null) setTitle("");
  }
  const dream = stage === Stage.dream;
  const placeholder = dream ? t("dreams.capturePlaceholder") : t("goals.titlePlaceholder");
  const trimmed = title.trim();

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (trimmed === "" || busy) return;
    onCreate(trimmed);
  };

  return (
    <Dialog open={stage !== null} onOpenChange={(open) => (open ? undefined : onClose())}>
      <DialogContent closeLabel={t("common.close")} aria-describedby={undefined} className="max-w-sm">
        <form onSubmit={submit} className="grid gap-4">
          <DialogHeader>
            <DialogTitle>{dream ? t("dreams.newDream") : t("goals.newGoal")}</DialogTitle>
          </DialogHeader>
          <Input
            autoFocus
            value={title}
            maxLength={500}
            onChange={(event) => setTitle(event.target.value)}
            placeholder={placeholder}
            aria-label={placeholder}
          />
          <DialogFormActions
            cancelLabel={t("common.cancel")}
            submitLabel={t("common.add")}
            onCancel={onClose}
            submitDisabled={trimmed === "" || busy}
          />
        </form>
      </DialogContent>
    </Dialog>
  );
}
