import { useState, type FormEvent } from "react";
import { useT } from "@/core/i18n";
import { Button } from "@/ui/button";
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle } from "@/ui/dialog";
import { Input } from "@/ui/input";

export interface NewRoleDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** Receives the trimmed, non-empty name; the dialog has closed already. */
  onCreate: (name: string) => void;
}

/** Asks for the name of a new role. */
export function NewRoleDialog({ open, onOpenChange, onCreate }: NewRoleDialogProps) {
  const { t } = useT();
  const [name, setName] = useState("");

  const changeOpen = (next: boolean) => {
    if (next) setName("");
    onOpenChange(next);
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const trimmed = name.trim();
    if (trimmed === "") return;
    onOpenChange(false);
    setName("");
    onCreate(trimmed);
  };

  return (
    <Dialog open={open} onOpenChange={changeOpen}>
      <DialogContent closeLabel={t("common.close")} aria-describedby={undefined} className="max-w-sm">
        <form onSubmit={submit} className="grid gap-4">
          <DialogHeader>
            <DialogTitle>{t("roles.newRole")}</DialogTitle>
          </DialogHeader>
          <Input
            autoFocus
            value={name}
            onChange={(event) => setName(event.target.value)}
            placeholder={t("roles.roleName")}
            aria-label={t("roles.roleName")}
          />
          <DialogFooter>
            <Button type="button" variant="outlined" onClick={() => changeOpen(false)}>
              {t("common.cancel")}
            </Button>
            <Button type="submit">{t("roles.create")}</Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}
