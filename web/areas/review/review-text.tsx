import { useEffect, useRef, useState } from "react";
import { InlineEditArea } from "@/areas/markdown";
import { useT } from "@/core/i18n";
import { StorageKey, readKey, removeKey, writeKey } from "@/core/storage";
import { useSaveReview } from "./api";

/** Where a week's unsaved text waits, per account, until the service has it. */
function reviewDraftKey(weekKey: string): string {
  return `${StorageKey.reviewDraft}${readKey(StorageKey.authUsername) ?? ""}:${weekKey}`;
}

/**
 * The week's review text in the shared description area, opening ready for writing when empty. A commit
 * saves it. Nothing typed is lost: the working copy is kept on the device until a save of it succeeds, is
 * saved when the page is left while editing, and a copy left from an earlier visit (a failed save, a
 * closed window) is shown and saved again when the week opens.
 */
export function ReviewText({ weekKey, saved }: { weekKey: string; saved: string }) {
  const { t } = useT();
  const save = useSaveReview();
  const draftKey = reviewDraftKey(weekKey);
  const [pending, setPending] = useState<string | null>(() => readKey(draftKey));
  const shown = pending !== null && pending.trim() !== saved.trim() ? pending : saved;
  // The editor's working copy while editing, and the text the service holds, for the clean-up on leaving.
  const working = useRef<string | null>(null);
  const latest = useRef({ shown, send: (_text: string) => {} });

  const send = (text: string) => {
    working.current = null;
    setPending(text);
    writeKey(draftKey, text);
    save.mutate({ weekKey, text });
  };
  useEffect(() => {
    latest.current = { shown, send };
  });

  // A copy the service already holds is forgotten; one it does not hold (left from an earlier visit) is sent.
  const retried = useRef(false);
  useEffect(() => {
    const stored = readKey(draftKey);
    if (stored === null) return;
    if (stored.trim() === saved.trim()) {
      removeKey(draftKey);
      setPending(null);
    } else if (!retried.current) {
      retried.current = true;
      latest.current.send(stored);
    }
  }, [draftKey, saved]);

  // Leaving the page (or the window) while editing saves what was typed.
  useEffect(() => {
    const flush = () => {
      const text = working.current;
      if (text !== null && text.trim() !== latest.current.shown.trim()) latest.current.send(text.trim());
    };
    window.addEventListener("pagehide", flush);
    return () => {
      window.removeEventListener("pagehide", flush);
      flush();
    };
  }, []);

  return (
    <InlineEditArea
      value={shown}
      placeholder={t("review.textPlaceholder")}
      label={t("review.textPlaceholder")}
      forceEdit={shown.trim() === ""}
      minHeight="10rem"
      className="break-words"
      onChange={(text) => {
        working.current = text;
        if (text.trim() !== shown.trim()) writeKey(draftKey, text);
      }}
      onCommit={(text) => send(text ?? "")}
      onCancel={() => {
        working.current = null;
        if (pending === null) removeKey(draftKey);
      }}
    />
  );
}
