import { useQuery } from "@tanstack/react-query";
import { Check, Plus } from "lucide-react";
import { useState } from "react";
import { useT } from "@/core/i18n";
import { Button } from "@/ui/button";
import { cn } from "@/ui/cn";
import { Input } from "@/ui/input";
import { Popover, PopoverContent, PopoverTrigger } from "@/ui/popover";
import { TAG_KINDS, TagKind, offersCreation, tagsMatching, tagsQueries, toggledSelection, useCreateTag } from "./api";
import { TagChip, TagKindMark, kindLabelKey } from "./tag-kind";

export interface TagPickerProps {
  /** The chosen tag ids, in the order they were chosen. */
  value: readonly string[];
  onChange: (tagIds: string[]) => void;
  open?: boolean;
  onOpenChange?: (open: boolean) => void;
  className?: string;
}

/**
 * The tags of a task or a note: their chips (or "Add tag") open a popup that searches the tags, toggles
 * them and creates a new one from the typed word, of a chosen kind (Enter: Other).
 */
export function TagPicker({ value, onChange, open: givenOpen, onOpenChange, className }: TagPickerProps) {
  const { t } = useT();
  const tags = useQuery(tagsQueries.all());
  const create = useCreateTag();
  const [ownOpen, setOwnOpen] = useState(false);
  const [search, setSearch] = useState("");
  const open = givenOpen ?? ownOpen;
  const all = tags.data ?? [];
  const byId = new Map(all.map((tag) => [tag.id, tag]));
  const chosen = value.map((id) => byId.get(id)).filter((tag) => tag !== undefined);
  const shown = tagsMatching(all, search);
  const creatable = offersCreation(all, search);

  const setOpen = (next: boolean) => {
    if (!next) setSearch("");
    setOwnOpen(next);
    onOpenChange?.(next);
  };

  const createOf = (kind: TagKind) => {
    const name = search.trim();
    if (name === "" || create.isPending) return;
    create.mutate(
      { name, kind },
      {
        onSuccess: (tag) => {
          if (!value.includes(tag.id)) onChange([...value, tag.id]);
          setSearch("");
        },
      },
    );
  };

  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>
        <button
          type="button"
          aria-label={chosen.length > 0 ? `${t("tags.tag")}: ${chosen.map((tag) => tag.name).join(", ")}` : t("tags.addTag")}
          className={cn(
            "flex min-h-7 flex-wrap items-center gap-1 rounded-md px-1 py-0.5 text-left text-sm outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring",
            className,
          )}
        >
          {chosen.length > 0 ? (
            chosen.map((tag) => <TagChip key={tag.id} name={tag.name} />)
          ) : (
            <span className="text-muted-foreground">{t("tags.addTag")}</span>
          )}
        </button>
      </PopoverTrigger>
      <PopoverContent align="start" className="flex w-64 flex-col gap-2 p-2" onOpenAutoFocus={(event) => event.preventDefault()}>
        <Input
          value={search}
          placeholder={t("tags.searchPlaceholder")}
          aria-label={t("tags.searchPlaceholder")}
          className="h-8"
          onChange={(event) => setSearch(event.target.value)}
          onKeyDown={(event) => {
            if (event.key !== "Enter") return;
            event.preventDefault();
            if (creatable) createOf(TagKind.other);
          }}
        />
        {all.length === 0 && search.trim() === "" ? (
          <p className="px-2 py-1 text-sm text-muted-foreground">{t("tags.noTagsHint")}</p>
        ) : null}
        {shown.length > 0 ? (
          <ul className="flex max-h-56 flex-col overflow-y-auto">
            {shown.map((tag) => {
              const selected = value.includes(tag.id);
              return (
                <li key={tag.id}>
                  <button
                    type="button"
                    aria-pressed={selected}
                    onClick={() => onChange(toggledSelection(value, tag.id))}
                    className="flex w-full items-center gap-2 rounded-sm px-2 py-1.5 text-left text-sm outline-none hover:bg-accent focus-visible:bg-accent focus-visible:ring-2 focus-visible:ring-ring"
                  >
                    <TagKindMark kind={tag.kind} className="text-muted-foreground" />
                    <span className="min-w-0 flex-1 truncate">{tag.name}</span>
                    {selected ? <Check className="size-4 shrink-0" aria-hidden="true" /> : null}
                  </button>
                </li>
              );
            })}
          </ul>
        ) : null}
        {creatable ? (
          <div className="flex flex-col gap-1.5 border-t px-1 pt-2">
            <p className="flex items-center gap-1 text-sm">
              <Plus className="size-4 shrink-0" aria-hidden="true" />
              <span className="min-w-0 truncate">
                {t("tags.create")} «{search.trim()}»
              </span>
            </p>
            <div className="flex flex-wrap gap-1">
              {TAG_KINDS.map((kind) => (
                <Button key={kind} size="small" variant="outlined" className="h-7 px-2" onClick={() => createOf(kind)}>
                  <TagKindMark kind={kind} className="size-3.5" />
                  {t(kindLabelKey(kind))}
                </Button>
              ))}
            </div>
          </div>
        ) : null}
      </PopoverContent>
    </Popover>
  );
}
