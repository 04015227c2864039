import { useQuery } from "@tanstack/react-query";
import { useCallback, useMemo, useState, type ReactNode } from "react";
import { rolesQueries } from "@/areas/roles";
import type { Occurrence } from "./anniversary";
import type { OccurrencePreviewDialogProps } from "./occurrence-preview-dialog";
import { lazyPart } from "@/ui/lazy-part";

// The dialog's code comes when a first occurrence is opened.
const previewDialog = lazyPart<OccurrencePreviewDialogProps>(
  () => import("./occurrence-preview-dialog").then((module) => module.OccurrencePreviewDialog),
  { needed: (props) => props.occurrence !== null },
);

/** Fetches the preview dialog's code ahead of its first use. */
export const preloadOccurrencePreview = previewDialog.preload;

interface Previewed {
  occurrence: Occurrence;
  hidden: boolean;
}

export interface OccurrencePreview {
  /** Opens the preview of an occurrence; `hidden` shows it in its hidden form. */
  open: (occurrence: Occurrence, hidden?: boolean) => void;
  /** The dialog, to be mounted by the screen. */
  dialog: ReactNode;
}

/** The preview dialog of a date's occurrence and what opens it, for the screens that show occurrences. */
export function useOccurrencePreview(): OccurrencePreview {
  const roles = useQuery(rolesQueries.all());
  const [previewed, setPreviewed] = useState<Previewed | null>(null);
  const open = useCallback((occurrence: Occurrence, hidden = false) => setPreviewed({ occurrence, hidden }), []);
  const onOpenChange = useCallback((next: boolean) => {
    if (!next) setPreviewed(null);
  }, []);
  const dialog = useMemo(
    () => (
      <previewDialog.Part
        occurrence={previewed?.occurrence ?? null}
        hidden={previewed?.hidden ?? false}
        roles={roles.data ?? []}
        onOpenChange={onOpenChange}
      />
    ),
    [previewed, roles.data, onOpenChange],
  );
  return { open, dialog };
}
