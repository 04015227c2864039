import { CloudOff, Plus } from "lucide-react";
import { useCallback, useMemo, useState } from "react";
import { useScopeFilter } from "@/areas/focus";
import { TagKindMark } from "@/areas/tags";
import { useT } from "@/core/i18n";
import { EmptyState } from "@/core/empty-state";
import { useOnline } from "@/core/online";
import { usePageHeader } from "@/core/page-header";
import { ScopePicker } from "@/planning/scope-picker";
import { SearchBox, TagFilter } from "@/planning/task-list";
import type { Scope } from "@/planning/tasks";
import { Button } from "@/ui/button";
import { Tooltip } from "@/ui/tooltip";
import { useNotes } from "./api";
import { NoteCard } from "./note-card";
import { useNoteDialogs } from "./note-dialogs";
import { draftNote, filterNotes, readStoredScope, storeScope } from "./note-filters";
import { NoteMasonry } from "./note-masonry";
import { useNoteLookups } from "./use-note-lookups";

/** The muted "Offline" mark of the header while the service cannot be reached. */
function OfflineMark() {
  const { t } = useT();
  return (
    <Tooltip content={t("notes.offlineHint")}>
      <button
        type="button"
        className="flex items-center gap-1 rounded-sm text-xs text-muted-foreground outline-none focus-visible:ring-2 focus-visible:ring-ring"
        aria-label={`${t("notes.offline")}: ${t("notes.offlineHint")}`}
      >
        <CloudOff className="size-4" aria-hidden="true" />
        <span aria-hidden="true">{t("notes.offline")}</span>
      </button>
    </Tooltip>
  );
}

/** The "/notes" screen: every note as a card in a masonry, narrowed by scope, tag and search. */
export function NotesPage() {
  const { t } = useT();
  const online = useOnline();
  const notes = useNotes();
  const lookups = useNoteLookups();
  const dialogs = useNoteDialogs(lookups);
  const [stored] = useState(readStoredScope);
  const [scope, followScope] = useScopeFilter(stored);
  const [tagId, setTagId] = useState<string | null>(null);
  const [search, setSearch] = useState("");
  const title = t("notes.title");
  const all = useMemo(() => notes.data ?? [], [notes.data]);
  const shown = useMemo(() => filterNotes(all, { scope, tagId, search }), [all, scope, tagId, search]);
  const hasNotes = all.length > 0;

  const chooseScope = useCallback(
    (next: Scope) => {
      followScope(next);
      storeScope(next);
    },
    [followScope],
  );

  const { openDraft } = dialogs;
  const newNote = useCallback(
    () => openDraft(draftNote(crypto.randomUUID(), scope, new Date().toISOString())),
    [openDraft, scope],
  );

  const header = useMemo(
    () => (
      <>
        <h1 className="min-w-0 flex-1 truncate text-base font-semibold">{title}</h1>
        {online ? null : <OfflineMark />}
        {hasNotes ? (
          <Button size="small" onClick={newNote}>
            <Plus aria-hidden="true" />
            {t("common.add")}
          </Button>
        ) : null}
      </>
    ),
    [title, online, hasNotes, newNote, t],
  );
  usePageHeader(header, title);

  const filterTags = useMemo(
    () => lookups.tags.map((tag) => ({ id: tag.id, name: tag.name, icon: <TagKindMark kind={tag.kind} /> })),
    [lookups.tags],
  );

  return (
    <main className="h-full overflow-y-auto p-4 md:p-0">
      {notes.isPending ? (
        <p className="mt-16 text-center text-sm text-muted-foreground">{t("common.loading")}</p>
      ) : !hasNotes ? (
        <EmptyState title={t("notes.noNotes")} hint={t("notes.emptyHint")} actionLabel={t("notes.newNote")} onAction={newNote} />
      ) : (
        <div className="mx-auto flex max-w-6xl flex-col gap-3">
          <div className="flex flex-wrap items-center gap-2">
            <SearchBox value={search} onChange={setSearch} placeholder={t("notes.search")} className="min-w-48 flex-1" />
            <ScopePicker value={scope} onChange={chooseScope} roles={lookups.roles} projects={lookups.projects} compact />
            <TagFilter tags={filterTags} value={tagId} onChange={setTagId} />
          </div>
          {shown.length === 0 ? (
            <p className="mt-16 text-center text-sm text-muted-foreground">{t("notes.noMatches")}</p>
          ) : (
            <NoteMasonry
              items={shown}
              render={(note) => <NoteCard key={note.id} note={note} search={search} lookups={lookups} onOpen={dialogs.open} />}
            />
          )}
        </div>
      )}
      {dialogs.element}
    </main>
  );
}
