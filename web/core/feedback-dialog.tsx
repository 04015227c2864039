import { CircleCheck } from "lucide-react";
import { useEffect, useId, useRef, useState, type FormEvent } from "react";
import { Button } from "@/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/ui/dialog";
import { Textarea } from "@/ui/textarea";
import { apiRequest } from "./api";
import { readErrorMessage } from "./auth";
import { useT } from "./i18n";

/** The longest feedback message the service takes. */
export const FEEDBACK_MAX_LENGTH = 2000;

/** How long the thank-you stands before the dialog closes itself. */
const FEEDBACK_CLOSE_DELAY_MS = 1600;

/** What is sent for a typed or pasted text: trimmed, then cut to the longest message the service takes. */
export function feedbackMessage(typed: string): string {
  return typed.trim().slice(0, FEEDBACK_MAX_LENGTH);
}

/** Sends a feedback message; a refusal rejects with the service's answer. */
async function sendFeedback(typed: string): Promise<void> {
  const response = await apiRequest("/feedback", { method: "POST", body: JSON.stringify({ message: feedbackMessage(typed) }) });
  if (!response.ok) throw new Error(await readErrorMessage(response, `HTTP ${response.status}`));
}

export interface FeedbackDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

/** A free-text message to the makers; a thank-you replaces it once it arrives, then the dialog closes. */
export function FeedbackDialog({ open, onOpenChange }: FeedbackDialogProps) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      {open ? <FeedbackContent onClose={() => onOpenChange(false)} /> : null}
    </Dialog>
  );
}

function FeedbackContent({ onClose }: { onClose: () => void }) {
  const { t } = useT();
  const [text, setText] = useState("");
  const [busy, setBusy] = useState(false);
  const [sent, setSent] = useState(false);
  const [failed, setFailed] = useState(false);
  const failureId = useId();
  // The timer runs from the thank-you on, whatever the parent re-renders meanwhile.
  const closeRef = useRef(onClose);
  useEffect(() => {
    closeRef.current = onClose;
  }, [onClose]);

  useEffect(() => {
    if (!sent) return;
    const timer = setTimeout(() => closeRef.current(), FEEDBACK_CLOSE_DELAY_MS);
    return () => clearTimeout(timer);
  }, [sent]);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (text.trim() === "" || busy) return;
    setBusy(true);
    setFailed(false);
    try {
      await sendFeedback(text);
      setSent(true);
    } catch {
      setFailed(true);
    } finally {
      setBusy(false);
    }
  };

  return (
    <DialogContent closeLabel={t("common.close")} className="max-w-md">
      <DialogHeader>
        <DialogTitle>{t("feedback.title")}</DialogTitle>
        <DialogDescription>{t("feedback.description")}</DialogDescription>
      </DialogHeader>
      {sent ? (
        <div role="status" className="flex flex-col items-center gap-2 py-6 text-center">
          <CircleCheck aria-hidden="true" className="size-10 text-green-600 dark:text-green-500" />
          <p className="text-sm">{t("feedback.sent")}</p>
        </div>
      ) : (
        <form onSubmit={(event) => void submit(event)} className="grid gap-4">
          <div className="grid gap-1.5">
            <Textarea
              autoFocus
              value={text}
              maxLength={FEEDBACK_MAX_LENGTH}
              onChange={(event) => setText(event.target.value)}
              placeholder={t("feedback.placeholder")}
              aria-label={t("feedback.title")}
              aria-describedby={failed ? failureId : undefined}
              className="min-h-36 resize-y"
            />
            {failed ? (
              <p id={failureId} role="alert" className="text-sm text-destructive">
                {t("feedback.failed")}
              </p>
            ) : null}
          </div>
          <DialogFooter>
            <Button variant="outlined" onClick={onClose}>
              {t("common.cancel")}
            </Button>
            <Button type="submit" disabled={text.trim() === "" || busy}>
              {busy ? t("feedback.sending") : t("feedback.send")}
            </Button>
          </DialogFooter>
        </form>
      )}
    </DialogContent>
  );
}
