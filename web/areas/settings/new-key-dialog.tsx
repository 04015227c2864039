import { useId, useState, type FormEvent } from "react";
import { useT } from "@/core/i18n";
import { Button } from "@/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/ui/dialog";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/ui/select";
import { KEY_LIFETIMES, keyName, useCreateApiKey, type KeyLifetime } from "./api";
import { KeyNameField } from "./key-name-field";
import { CopyBlock } from "./copy-block";
import { SetupTabs } from "./setup-tabs";

export interface NewKeyDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

/**
 * Names and creates an assistant key, then shows the whole key once with the set-up steps. Everything it
 * held goes when it closes: the next opening starts empty.
 */
export function NewKeyDialog({ open, onOpenChange }: NewKeyDialogProps) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      {open ? <NewKeyContent onClose={() => onOpenChange(false)} /> : null}
    </Dialog>
  );
}

function NewKeyContent({ onClose }: { onClose: () => void }) {
  const { t } = useT();
  const create = useCreateApiKey();
  const [name, setName] = useState("");
  const [lifetime, setLifetime] = useState<KeyLifetime>(null);
  const expiryId = useId();
  const trimmed = keyName(name);
  const key = create.data;

  if (key !== undefined) {
    return (
      <DialogContent closeLabel={null} className="max-w-xl">
        <DialogHeader>
          <DialogTitle>{t("mcp.keyReady")}</DialogTitle>
          <DialogDescription>{t("mcp.keyReadyHint")}</DialogDescription>
        </DialogHeader>
        <CopyBlock text={key} />
        <SetupTabs assistantKey={key} />
        <DialogFooter>
          <Button onClick={onClose}>{t("common.close")}</Button>
        </DialogFooter>
      </DialogContent>
    );
  }

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (trimmed === "" || create.isPending) return;
    create.mutate({ name: trimmed, lifetime });
  };

  const failure = create.error?.message;
  return (
    <DialogContent closeLabel={t("common.close")} className="max-w-md">
      <form onSubmit={submit} className="grid gap-4">
        <DialogHeader>
          <DialogTitle>{t("mcp.newKey")}</DialogTitle>
          <DialogDescription>{t("mcp.newKeyHint")}</DialogDescription>
        </DialogHeader>
        <KeyNameField
          value={name}
          onChange={setName}
          label={t("mcp.newKey")}
          placeholder={t("mcp.namePlaceholder")}
          failure={failure}
        />
        <div className="grid gap-1.5">
          <label id={expiryId} className="text-sm font-medium">
            {t("mcp.expiry")}
          </label>
          <Select
            value={lifetime === null ? "never" : String(lifetime)}
            onValueChange={(value) => setLifetime(KEY_LIFETIMES.find((days) => String(days ?? "never") === value) ?? null)}
          >
            <SelectTrigger aria-labelledby={expiryId}>
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              {KEY_LIFETIMES.map((days) => (
                <SelectItem key={days ?? "never"} value={days === null ? "never" : String(days)}>
                  {days === null ? t("mcp.expiry.never") : t("mcp.expiry.days", { n: days })}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </div>
        <DialogFooter>
          <Button variant="outlined" onClick={onClose}>
            {t("common.cancel")}
          </Button>
          <Button type="submit" disabled={trimmed === "" || create.isPending}>
            {create.isPending ? t("common.saving") : t("mcp.create")}
          </Button>
        </DialogFooter>
      </form>
    </DialogContent>
  );
}
