import { useEffect, useId, useMemo, useRef, useState } from "react";
import { MarkdownView, type MarkdownTreePlugins } from "@/areas/markdown";
import { ProjectStatusLabel } from "@/areas/projects";
import { RoleBadge } from "@/areas/roles";
import { TagChip } from "@/areas/tags";
import { useT } from "@/core/i18n";
import type { Note } from "./note";
import { noteDayText } from "./note-day";
import { searchHits } from "./note-filters";
import type { NoteLookups } from "./use-note-lookups";

interface TreeNode {
  type: string;
  tagName?: string;
  value?: string;
  properties?: Record<string, unknown>;
  children?: TreeNode[];
}

/** A tree plugin that wraps every occurrence of the search in the rendered text in a mark. */
function rehypeMarkHits(search: string) {
  return () => (tree: TreeNode) => {
    const visit = (node: TreeNode) => {
      if (!node.children) return;
      node.children = node.children.flatMap((child) => {
        if (child.type !== "text" || !child.value) {
          visit(child);
          return [child];
        }
        const hits = searchHits(child.value, search);
        if (hits.length === 0) return [child];
        const parts: TreeNode[] = [];
        let at = 0;
        for (const [start, end] of hits) {
          if (start > at) parts.push({ type: "text", value: child.value.slice(at, start) });
          parts.push({
            type: "element",
            tagName: "mark",
            properties: { className: ["rounded-sm", "bg-yellow-200", "text-inherit", "dark:bg-yellow-700"] },
            children: [{ type: "text", value: child.value.slice(start, end) }],
          });
          at = end;
        }
        if (at < child.value.length) parts.push({ type: "text", value: child.value.slice(at) });
        return parts;
      });
    };
    visit(tree);
  };
}

/** The first words of a note, to name its card. */
function summaryOf(text: string): string {
  const plain = text.replace(/[#>*_`~[\]()-]+/g, " ").replace(/\s+/g, " ").trim();
  return plain.length > 80 ? `${plain.slice(0, 80)}…` : plain;
}

export interface NoteCardProps {
  note: Note;
  /** The screen's search; its hits are marked. */
  search?: string;
  lookups: Pick<NoteLookups, "roleById" | "projectById" | "tagById">;
  onOpen: (note: Note) => void;
}

/** A note in the masonry: its text cut off at 9rem with a fade when longer, its place, day and tags. */
export function NoteCard({ note, search = "", lookups, onOpen }: NoteCardProps) {
  const { t, locale } = useT();
  const body = useRef<HTMLDivElement>(null);
  const [overflows, setOverflows] = useState(false);
  const footerId = useId();
  const plugins = useMemo<MarkdownTreePlugins>(() => (search.trim() ? [rehypeMarkHits(search)] : []), [search]);

  useEffect(() => {
    const element = body.current;
    if (!element) return;
    const measure = () => setOverflows(element.scrollHeight > element.clientHeight + 1);
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    for (const child of Array.from(element.children)) observer.observe(child);
    return () => observer.disconnect();
  }, [note.text, search]);

  const project = note.projectId ? lookups.projectById.get(note.projectId) : undefined;
  const role = !project && note.lifeRoleId ? lookups.roleById.get(note.lifeRoleId) : undefined;
  const day = noteDayText(note.createdAt, locale);
  const tags = note.tagIds.map((id) => lookups.tagById.get(id)).filter((tag) => tag !== undefined);
  const empty = note.text.trim() === "";

  return (
    <div className="relative mb-3 break-inside-avoid rounded-lg border bg-card text-card-foreground shadow-xs transition-colors hover:bg-accent/40">
      <button
        type="button"
        onClick={() => onOpen(note)}
        aria-label={empty ? t("notes.notePlaceholder") : summaryOf(note.text)}
        aria-describedby={footerId}
        className="absolute inset-0 z-10 rounded-lg outline-none focus-visible:ring-2 focus-visible:ring-ring"
      />
      <div className="flex flex-col gap-2 p-3" inert>
        <div ref={body} className="relative max-h-36 overflow-hidden">
          {empty ? (
            <p className="text-sm text-muted-foreground">{t("notes.notePlaceholder")}</p>
          ) : (
            <MarkdownView text={note.text} rehypePlugins={plugins} />
          )}
          {overflows ? (
            <div className="pointer-events-none absolute inset-x-0 bottom-0 h-10 bg-gradient-to-b from-transparent to-card" />
          ) : null}
        </div>
        <div id={footerId} className="flex flex-wrap items-center gap-x-1.5 gap-y-1 text-xs text-muted-foreground">
          {project ? (
            <>
              <ProjectStatusLabel project={project} className="min-w-0 truncate" />
              <span aria-hidden="true">·</span>
            </>
          ) : role ? (
            <>
              <RoleBadge iconName={role.iconName} color={role.color} size="xs" />
              <span className="truncate">{role.name}</span>
              <span aria-hidden="true">·</span>
            </>
          ) : null}
          {day ? <span>{day}</span> : null}
          {tags.map((tag) => (
            <TagChip key={tag.id} name={tag.name} />
          ))}
        </div>
      </div>
    </div>
  );
}
