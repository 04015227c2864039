import { useEffect, useState, type FormEvent } from "react";
import { useT } from "@/core/i18n";
import { Button } from "@/ui/button";
import { Dialog, DialogContent, DialogFooter, DialogTitle } from "@/ui/dialog";
import { Input } from "@/ui/input";
import type { Tag, TagFields } from "./api";
import { KindChooser } from "./tag-kind";

export interface TagEditDialogProps {
  open: boolean;
  tag: Pick<Tag, "name" | "kind">;
  onClose: () => void;
  /** The trimmed name and the kind. */
  onSave: (fields: TagFields) => void;
}

/** "Edit tag": the name (Enter saves) and the kind; Save is off while the name is blank. */
export function TagEditDialog({ open, tag, onClose, onSave }: TagEditDialogProps) {
  const { t } = useT();
  const [name, setName] = useState(tag.name);
  const [kind, setKind] = useState(tag.kind);

  useEffect(() => {
    if (!open) return;
    setName(tag.name);
    setKind(tag.kind);
    // The fields start from the tag each time the dialog opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open]);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (name.trim() === "") return;
    onSave({ name: name.trim(), kind });
    onClose();
  };

  return (
    <Dialog open={open} onOpenChange={(next) => (next ? undefined : onClose())}>
      <DialogContent closeLabel={t("common.cancel")} aria-describedby={undefined}>
        <DialogTitle>{t("tags.edit")}</DialogTitle>
        <form className="grid gap-4" onSubmit={submit}>
          <Input
            autoFocus
            value={name}
            aria-label={t("tags.tag")}
            onChange={(event) => setName(event.target.value)}
          />
          <KindChooser value={kind} onChange={setKind} />
          <DialogFooter>
            <Button type="submit" disabled={name.trim() === ""}>
              {t("common.save")}
            </Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}
