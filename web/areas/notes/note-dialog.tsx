import { Trash2 } from "lucide-react";
import { Dialog as DialogPrimitive } from "radix-ui";
import { useEffect, useRef } from "react";
import { InlineEditArea } from "@/areas/markdown";
import { TagPicker } from "@/areas/tags";
import { useT } from "@/core/i18n";
import { ScopePicker } from "@/planning/scope-picker";
import { Dialog, DialogContent } from "@/ui/dialog";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem } from "@/ui/dropdown-menu";
import { MoreMenuTrigger } from "@/ui/more-menu-trigger";
import type { Note, NoteFields } from "./note";
import { noteDayText } from "./note-day";
import { placeOfScope, scopeOfNote } from "./note-filters";
import type { NoteLookups } from "./use-note-lookups";

export interface NoteDialogProps {
  /** The note shown (a stored one or a draft); null when closed. */
  note: Note | null;
  lookups: Pick<NoteLookups, "roles" | "projects">;
  /** Each change of the text, the place or the tags. */
  onSave: (change: Partial<NoteFields>) => void;
  onDelete: (note: Note) => void;
  onClose: () => void;
}

/**
 * One note: its Markdown text in the inline editor (already editing while empty), and below it the role
 * or project, the tags, the day it was made and a menu with delete. Closing keeps what was typed.
 */
export function NoteDialog({ note, lookups, onSave, onDelete, onClose }: NoteDialogProps) {
  const { t, locale } = useT();
  // The editor's latest text that no commit or cancel has settled yet.
  const unsaved = useRef<string | null>(null);
  const noteId = note?.id ?? null;
  // Text typed into one note never follows the dialog to another (a note deleted while typing, say).
  useEffect(() => {
    unsaved.current = null;
  }, [noteId]);

  const close = () => {
    const typed = unsaved.current;
    unsaved.current = null;
    if (note && typed !== null && typed.trim() !== note.text) onSave({ text: typed.trim() });
    onClose();
  };

  return (
    <Dialog open={note !== null} onOpenChange={(open) => (open ? undefined : close())}>
      <DialogContent
        closeLabel={null}
        aria-describedby={undefined}
        className="flex max-h-[80vh] w-[calc(100%-2rem)] max-w-[32rem] flex-col gap-0 overflow-hidden p-0 lg:max-w-[42rem]"
      >
        <DialogPrimitive.Title className="sr-only">{t("notes.title")}</DialogPrimitive.Title>
        {note ? (
          <>
            <div className="min-h-0 flex-1 overflow-y-auto p-4">
              <InlineEditArea
                key={note.id}
                value={note.text}
                placeholder={t("notes.notePlaceholder")}
                minHeight="12rem"
                forceEdit={note.text === ""}
                onChange={(text) => {
                  unsaved.current = text;
                }}
                onCommit={(text) => {
                  unsaved.current = null;
                  onSave({ text: text ?? "" });
                }}
                onCancel={() => {
                  unsaved.current = null;
                }}
              />
            </div>
            <div className="flex flex-wrap items-center gap-2 border-t px-4 py-2">
              <ScopePicker
                mode="choose"
                value={scopeOfNote(note)}
                roles={lookups.roles}
                projects={lookups.projects}
                onChange={(scope) => onSave(placeOfScope(scope))}
                className="max-w-56"
              />
              <TagPicker value={note.tagIds} onChange={(tagIds) => onSave({ tagIds })} />
              <span className="ml-auto text-xs text-muted-foreground">{noteDayText(note.createdAt, locale)}</span>
              <DropdownMenu>
                <MoreMenuTrigger label={t("common.more")} className="size-8" />
                <DropdownMenuContent align="end">
                  <DropdownMenuItem variant="destructive" onSelect={() => onDelete(note)}>
                    <Trash2 aria-hidden="true" />
                    {t("common.delete")}
                  </DropdownMenuItem>
                </DropdownMenuContent>
              </DropdownMenu>
            </div>
          </>
        ) : null}
      </DialogContent>
    </Dialog>
  );
}
