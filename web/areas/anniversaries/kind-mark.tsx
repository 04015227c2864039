import { Cake, Flower2, Heart, type LucideProps } from "lucide-react";
import type { MessageKey } from "@/i18n";
import { AnniversaryKind } from "./anniversary";

const MARKS = [Cake, Heart, Flower2] as const;

const LABELS: Record<AnniversaryKind, MessageKey> = {
  [AnniversaryKind.Birthday]: "dates.kind.birthday",
  [AnniversaryKind.Anniversary]: "dates.kind.anniversary",
  [AnniversaryKind.Memorial]: "dates.kind.memorial",
};

/** The catalogue key of a kind's label; an unknown kind reads as a birthday. */
export function kindLabelKey(kind: number): MessageKey {
  return LABELS[kind as AnniversaryKind] ?? LABELS[AnniversaryKind.Birthday];
}

/** A kind's mark: a cake, a heart or a flower. Decorative: the text beside it names the kind. */
export function KindMark({ kind, ...props }: { kind: number } & LucideProps) {
  const Mark = MARKS[kind] ?? Cake;
  return <Mark aria-hidden="true" {...props} />;
}
