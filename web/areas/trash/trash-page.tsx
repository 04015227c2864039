import { useQuery } from "@tanstack/react-query";
import { useMemo, useState } from "react";
import { EmptyState } from "@/core/empty-state";
import { useT, type MessageKey } from "@/core/i18n";
import { usePageHeader } from "@/core/page-header";
import { ConfirmDialog } from "@/ui/alert-dialog";
import { Button } from "@/ui/button";
import {
  groupTrash,
  isNameTaken,
  trashQueries,
  useEmptyTrash,
  usePurgeTrashItem,
  useRestoreTrashItem,
  type TrashItem,
  type TrashKind,
} from "./api";
import { TrashRow } from "./trash-row";

const KIND_HEADING: Record<TrashKind, MessageKey> = {
  task: "trash.kind.task",
  note: "trash.kind.note",
  project: "trash.kind.project",
  role: "trash.kind.role",
  tag: "trash.kind.tag",
  ambition: "trash.kind.ambition",
  anniversary: "trash.kind.anniversary",
};

type TrashDialog = { kind: "purge"; item: TrashItem } | { kind: "empty" } | null;

const itemKey = (item: Pick<TrashItem, "kind" | "id">) => `${item.kind}:${item.id}`;

/** The trash: what was deleted, by kind, to be restored or deleted for good. */
export function TrashPage() {
  const { t } = useT();
  const trash = useQuery(trashQueries.all());
  const restore = useRestoreTrashItem();
  const purge = usePurgeTrashItem();
  const empty = useEmptyTrash();
  const [dialog, setDialog] = useState<TrashDialog>(null);
  /** The item whose restore found its name taken. */
  const [conflict, setConflict] = useState<string | null>(null);
  const title = t("trash.title");

  const header = useMemo(() => <h1 className="min-w-0 flex-1 truncate text-base font-semibold">{title}</h1>, [title]);
  usePageHeader(header, title);

  const groups = useMemo(() => groupTrash(trash.data ?? []), [trash.data]);

  const restoreItem = (item: TrashItem) => {
    setConflict(null);
    restore.mutate(item, {
      onError: (error) => {
        if (isNameTaken(error)) setConflict(itemKey(item));
      },
    });
  };

  let body;
  if (trash.isPending) {
    body = <p className="mt-16 text-center text-sm text-muted-foreground">{t("common.loading")}</p>;
  } else if (groups.length === 0) {
    body = trash.data ? <EmptyState title={t("trash.emptyTitle")} hint={t("trash.emptyHint")} /> : null;
  } else {
    body = (
      <div className="mx-auto grid w-full max-w-2xl grid-cols-1 gap-6 pb-8">
        <div className="flex flex-wrap items-center gap-3">
          <p className="min-w-0 flex-1 text-sm text-muted-foreground">{t("trash.hint")}</p>
          <Button variant="outlined" size="small" onClick={() => setDialog({ kind: "empty" })}>
            {t("trash.emptyAction")}
          </Button>
        </div>
        {groups.map((group) => (
          <section key={group.kind} aria-labelledby={`trash-${group.kind}`} className="grid grid-cols-1 gap-2">
            <h2 id={`trash-${group.kind}`} className="text-sm font-medium">
              {t(KIND_HEADING[group.kind])}
            </h2>
            <ul className="divide-y rounded-md border">
              {group.items.map((item) => (
                <TrashRow
                  key={itemKey(item)}
                  item={item}
                  restoreDisabled={restore.isPending}
                  nameTaken={conflict === itemKey(item)}
                  onRestore={() => restoreItem(item)}
                  onPurge={() => setDialog({ kind: "purge", item })}
                />
              ))}
            </ul>
          </section>
        ))}
      </div>
    );
  }

  const closeDialog = (open: boolean) => {
    if (!open) setDialog(null);
  };

  return (
    <main className="h-full overflow-y-auto p-4 md:p-0">
      {body}
      <ConfirmDialog
        open={dialog?.kind === "purge"}
        onOpenChange={closeDialog}
        title={t("trash.purgeTitle")}
        description={t("trash.purgeConfirm")}
        cancelLabel={t("common.cancel")}
        confirmLabel={t("common.delete")}
        onConfirm={() => dialog?.kind === "purge" && purge.mutate(dialog.item)}
      />
      <ConfirmDialog
        open={dialog?.kind === "empty"}
        onOpenChange={closeDialog}
        title={t("trash.emptyActionTitle")}
        description={t("trash.emptyActionConfirm")}
        cancelLabel={t("common.cancel")}
        confirmLabel={t("common.delete")}
        onConfirm={() => empty.mutate()}
      />
    </main>
  );
}
