import { Check, Copy } from "lucide-react";
import { useEffect, useState } from "react";
import { useT } from "@/core/i18n";
import { Button } from "@/ui/button";

/** How long the check mark stands in for the copy icon after a copy. */
export const COPIED_MARK_MS = 1500;

/** A text in small monospaced type with a button that copies it; a refused clipboard shows nothing. */
export function CopyBlock({ text }: { text: string }) {
  const { t } = useT();
  const [copied, setCopied] = useState(false);

  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_MARK_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  const copy = () => {
    navigator.clipboard?.writeText(text).then(
      () => setCopied(true),
      () => undefined,
    );
  };

  return (
    <div className="relative rounded-md bg-muted p-3 pr-10">
      <pre className="font-mono text-xs break-all whitespace-pre-wrap">{text}</pre>
      <Button
        variant="plain"
        size="icon"
        className="absolute top-1 right-1 size-7"
        aria-label={t("mcp.copy")}
        onClick={copy}
      >
        {copied ? <Check aria-hidden="true" data-copied="true" /> : <Copy aria-hidden="true" />}
      </Button>
    </div>
  );
}
