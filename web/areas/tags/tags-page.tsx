import { useQuery } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useMemo, useState, type KeyboardEvent } from "react";
import { EmptyState } from "@/core/empty-state";
import { useT } from "@/core/i18n";
import { usePageHeader } from "@/core/page-header";
import { SearchBox } from "@/planning/task-list";
import { TAG_KINDS, TagKind, tagsMatching, tagsQueries, type Tag } from "./api";
import { TagKindMark, kindGroupKey } from "./tag-kind";

/** The tags of one kind, sorted by name in the language's order; a kind outside the table counts as Other. */
export function tagGroups(tags: readonly Tag[], search: string, locale?: string): { kind: TagKind; tags: Tag[] }[] {
  const matching = tagsMatching(tags, search);
  const kindOf = (tag: Tag): TagKind => ((TAG_KINDS as readonly number[]).includes(tag.kind) ? (tag.kind as TagKind) : TagKind.other);
  return TAG_KINDS.map((kind) => ({
    kind,
    tags: matching.filter((tag) => kindOf(tag) === kind).sort((a, b) => a.name.localeCompare(b.name, locale)),
  })).filter((group) => group.tags.length > 0);
}

/** The tags screen: people, places and other tags, each with how many tasks and notes carry it. */
export function TagsPage() {
  const { t, locale } = useT();
  const navigate = useNavigate();
  const tags = useQuery(tagsQueries.all());
  const [search, setSearch] = useState("");
  const title = t("tags.title");
  const header = useMemo(() => <h1 className="min-w-0 flex-1 truncate text-base font-semibold">{title}</h1>, [title]);
  usePageHeader(header, title);

  const all = tags.data ?? [];
  const groups = tagGroups(all, search, locale);
  const open = (tagId: string) => void navigate({ to: "/tags/$tagId", params: { tagId } });

  let body;
  if (tags.isPending) {
    body = <p className="mt-16 text-center text-sm text-muted-foreground">{t("common.loading")}</p>;
  } else if (all.length === 0) {
    body = tags.data ? <EmptyState title={t("tags.noTagsHint")} hint={t("tags.emptyHint")} /> : null;
  } else {
    body = (
      <div className="mx-auto flex max-w-3xl flex-col gap-4">
        <SearchBox value={search} onChange={setSearch} placeholder={t("tags.search")} />
        {groups.length === 0 ? (
          <p className="mt-8 text-center text-sm text-muted-foreground">{t("tags.noMatches")}</p>
        ) : (
          groups.map((group) => (
            <section key={group.kind} aria-labelledby={`tag-group-${group.kind}`} className="flex flex-col gap-2">
              <h2 id={`tag-group-${group.kind}`} className="flex items-center gap-2 text-sm font-medium text-muted-foreground">
                <TagKindMark kind={group.kind} />
                {t(kindGroupKey(group.kind))}
              </h2>
              <ul className="divide-y overflow-hidden rounded-lg border">
                {group.tags.map((tag) => (
                  <TagRow key={tag.id} tag={tag} onOpen={open} />
                ))}
              </ul>
            </section>
          ))
        )}
      </div>
    );
  }
  return <main className="h-full overflow-y-auto p-4 md:p-0">{body}</main>;
}

function TagRow({ tag, onOpen }: { tag: Tag; onOpen: (tagId: string) => void }) {
  const total = tag.taskCount + tag.noteCount;
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      onOpen(tag.id);
    }
  };
  return (
    <li>
      <div
        role="link"
        tabIndex={0}
        onClick={() => onOpen(tag.id)}
        onKeyDown={onKeyDown}
        className="flex cursor-pointer items-center gap-2 px-3 py-2.5 text-sm outline-none hover:bg-accent/50 focus-visible:bg-accent/50 focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-inset"
      >
        <span className="min-w-0 flex-1 truncate">{tag.name}</span>
        {total > 0 ? <span className="text-xs text-muted-foreground tabular-nums">{total}</span> : null}
      </div>
    </li>
  );
}
