import { MapPin, Tag as TagIcon, User } from "lucide-react";
import { useT } from "@/core/i18n";
import { Button } from "@/ui/button";
import { cn } from "@/ui/cn";
import { TAG_KINDS, TagKind } from "./api";

const KIND_LABEL = {
  [TagKind.person]: "tags.kind.person",
  [TagKind.place]: "tags.kind.place",
  [TagKind.other]: "tags.kind.other",
} as const;

const GROUP_HEADING = {
  [TagKind.person]: "tags.group.people",
  [TagKind.place]: "tags.group.places",
  [TagKind.other]: "tags.group.other",
} as const;

/** The catalogue key of a kind's label. */
export function kindLabelKey(kind: TagKind) {
  return KIND_LABEL[kind];
}

/** The catalogue key of a kind's group heading on the tags screen. */
export function kindGroupKey(kind: TagKind) {
  return GROUP_HEADING[kind];
}

/** The mark of a kind: a person, a map pin, else a tag. */
export function TagKindMark({ kind, className }: { kind: number; className?: string }) {
  const Icon = kind === TagKind.person ? User : kind === TagKind.place ? MapPin : TagIcon;
  return <Icon className={cn("size-4 shrink-0", className)} aria-hidden="true" />;
}

/** Three small buttons, Person, Place and Other, the chosen one filled. */
export function KindChooser({ value, onChange }: { value: number; onChange: (kind: TagKind) => void }) {
  const { t } = useT();
  return (
    <div className="flex flex-wrap gap-2" role="group">
      {TAG_KINDS.map((kind) => (
        <Button
          key={kind}
          size="small"
          variant={kind === value ? "filled" : "outlined"}
          aria-pressed={kind === value}
          onClick={() => onChange(kind)}
        >
          <TagKindMark kind={kind} className="size-3.5" />
          {t(KIND_LABEL[kind])}
        </Button>
      ))}
    </div>
  );
}

/** "#" and the name in a small muted rounded chip. */
export function TagChip({ name, className }: { name: string; className?: string }) {
  return (
    <span className={cn("inline-flex max-w-40 items-center rounded-full bg-muted px-2 py-0.5 text-xs text-muted-foreground", className)}>
      <span className="truncate">#{name}</span>
    </span>
  );
}
