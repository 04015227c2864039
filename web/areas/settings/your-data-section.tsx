import { useQueryClient } from "@tanstack/react-query";
import { Download, FileText, Upload } from "lucide-react";
import { useId, useRef, useState } from "react";
import { clientDate } from "@/core/api";
import { useT, type Translate } from "@/core/i18n";
import { Button } from "@/ui/button";
import {
  IMPORT_ACCEPT,
  IMPORT_KINDS,
  ImportRefusal,
  downloadExport,
  importContentType,
  sendImport,
  type ImportKind,
  type ImportOutcome,
} from "./your-data-api";

type Picked = { file: File; contentType: string; copy: boolean };

type ImportState =
  | { kind: "idle" }
  | { kind: "sending"; write: boolean; sent: number | null }
  | { kind: "preview"; picked: Picked; outcome: ImportOutcome }
  | { kind: "already"; picked: Picked; message: string }
  | { kind: "done"; outcome: ImportOutcome }
  | { kind: "failed"; message: string };

const KIND_TEXT = {
  roles: "yourData.kind.roles",
  tasks: "yourData.kind.tasks",
  projects: "yourData.kind.projects",
  tags: "yourData.kind.tags",
  goals: "yourData.kind.goals",
  dreams: "yourData.kind.dreams",
  notes: "yourData.kind.notes",
  reviews: "yourData.kind.reviews",
  dates: "yourData.kind.dates",
  trash: "yourData.kind.trash",
} as const satisfies Record<ImportKind, string>;

function Counts({ outcome, t, label }: { outcome: ImportOutcome; t: Translate; label: string }) {
  const kinds = IMPORT_KINDS.filter((kind) => (outcome.counts[kind] ?? 0) > 0);
  if (kinds.length === 0) return <p className="text-sm">{t("yourData.nothingNew")}</p>;
  return (
    <ul aria-label={label} className="grid gap-1 text-sm">
      {kinds.map((kind) => (
        <li key={kind} className="flex justify-between gap-4">
          <span>{t(KIND_TEXT[kind])}</span>
          <span className="tabular-nums">{outcome.counts[kind]}</span>
        </li>
      ))}
    </ul>
  );
}

function Warnings({ outcome, t }: { outcome: ImportOutcome; t: Translate }) {
  if (outcome.warnings.length === 0) return null;
  return (
    <div className="grid gap-1">
      <p className="text-sm font-medium">{t("yourData.warnings")}</p>
      <ul className="grid max-h-40 gap-1 overflow-y-auto text-xs text-muted-foreground">
        {outcome.warnings.map((warning, index) => (
          <li key={`${warning.path}-${index}`}>
            {warning.path ? <code className="mr-1">{warning.path}</code> : null}
            {warning.message}
          </li>
        ))}
      </ul>
    </div>
  );
}

/** The upload's share sent, or, once it is all sent, a bar that moves while the service works. */
function Progress({ sent, label }: { sent: number | null; label: string }) {
  const percent = sent === null ? null : Math.round(sent * 100);
  return (
    <div
      role="progressbar"
      aria-label={label}
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={percent ?? undefined}
      className="h-2 w-full overflow-hidden rounded-full bg-muted"
    >
      <div
        className={percent === null ? "h-full w-1/3 animate-pulse rounded-full bg-primary" : "h-full rounded-full bg-primary transition-[width]"}
        style={percent === null ? undefined : { width: `${percent}%` }}
      />
    </div>
  );
}

/** "Your data": the whole account as one file, the notes as Markdown, and an import with a preview first. */
export function YourDataSection() {
  const { t } = useT();
  const queryClient = useQueryClient();
  const headingId = useId();
  const inputId = useId();
  const input = useRef<HTMLInputElement>(null);
  const [exporting, setExporting] = useState<string | null>(null);
  const [exportError, setExportError] = useState<string | null>(null);
  const [state, setState] = useState<ImportState>({ kind: "idle" });
  const failed = t("yourData.importFailed");

  const download = async (path: string, fallbackName: string) => {
    setExporting(path);
    setExportError(null);
    try {
      await downloadExport(path, fallbackName, t("yourData.exportFailed"));
    } catch (caught) {
      setExportError(caught instanceof Error && caught.message ? caught.message : t("yourData.exportFailed"));
    } finally {
      setExporting(null);
    }
  };

  const send = async (picked: Picked, write: boolean) => {
    setState({ kind: "sending", write, sent: 0 });
    try {
      const outcome = await sendImport(
        picked.file,
        picked.contentType,
        { dryRun: !write, copy: picked.copy },
        (sent) => setState((current) => (current.kind === "sending" ? { ...current, sent } : current)),
        failed,
      );
      if (write) {
        void queryClient.invalidateQueries();
        setState({ kind: "done", outcome });
      } else {
        setState({ kind: "preview", picked, outcome });
      }
    } catch (caught) {
      if (caught instanceof ImportRefusal && caught.offersCopy && !picked.copy) {
        setState({ kind: "already", picked, message: caught.message });
      } else {
        setState({ kind: "failed", message: caught instanceof ImportRefusal ? caught.message : failed });
      }
    }
  };

  const pick = (file: File | undefined) => {
    if (input.current) input.current.value = "";
    if (!file) return;
    const contentType = importContentType(file.name);
    if (!contentType) {
      setState({ kind: "failed", message: t("yourData.unsupported") });
      return;
    }
    void send({ file, contentType, copy: false }, false);
  };

  const busy = state.kind === "sending";

  return (
    <section aria-labelledby={headingId} className="grid gap-3">
      <h2 id={headingId} className="text-sm font-medium">
        {t("yourData.title")}
      </h2>
      <p className="text-sm text-muted-foreground">{t("yourData.hint")}</p>
      <div className="flex flex-wrap gap-2">
        <Button variant="outlined" disabled={exporting !== null} onClick={() => void download("/export", `orbela-${clientDate()}.json`)}>
          <Download aria-hidden="true" />
          {exporting === "/export" ? t("yourData.exporting") : t("yourData.export")}
        </Button>
        <Button variant="outlined" disabled={exporting !== null} onClick={() => void download("/export/notes.zip", "orbela-notes.zip")}>
          <FileText aria-hidden="true" />
          {exporting === "/export/notes.zip" ? t("yourData.exporting") : t("yourData.exportNotes")}
        </Button>
      </div>
      {exportError ? (
        <p role="alert" className="text-sm text-destructive">
          {exportError}
        </p>
      ) : null}

      <div className="grid gap-2">
        <input
          ref={input}
          id={inputId}
          type="file"
          accept={IMPORT_ACCEPT}
          className="sr-only"
          tabIndex={-1}
          aria-label={t("yourData.import")}
          onChange={(event) => pick(event.target.files?.[0])}
        />
        <div>
          <Button variant="outlined" disabled={busy} onClick={() => input.current?.click()}>
            <Upload aria-hidden="true" />
            {t("yourData.import")}
          </Button>
        </div>
        <p className="text-xs text-muted-foreground">{t("yourData.importHint")}</p>
      </div>

      <div aria-live="polite" className="grid gap-3">
        {state.kind === "sending" ? (
          <div className="grid gap-1">
            <p className="text-sm">{state.sent === null ? t("yourData.working") : t("yourData.uploading")}</p>
            <Progress sent={state.sent} label={t("yourData.progress")} />
          </div>
        ) : null}
        {state.kind === "preview" ? (
          <div className="grid gap-3 rounded-md border p-3">
            <p className="text-sm font-medium">{t("yourData.preview", { name: state.picked.file.name })}</p>
            <Counts outcome={state.outcome} t={t} label={t("yourData.preview", { name: state.picked.file.name })} />
            <Warnings outcome={state.outcome} t={t} />
            <div className="flex flex-wrap gap-2">
              <Button onClick={() => void send(state.picked, true)}>{state.picked.copy ? t("yourData.importCopy") : t("yourData.confirm")}</Button>
              <Button variant="outlined" onClick={() => setState({ kind: "idle" })}>
                {t("common.cancel")}
              </Button>
            </div>
          </div>
        ) : null}
        {state.kind === "already" ? (
          <div className="grid gap-3 rounded-md border p-3">
            <p className="text-sm">{state.message}</p>
            <div className="flex flex-wrap gap-2">
              <Button onClick={() => void send({ ...state.picked, copy: true }, false)}>{t("yourData.importCopy")}</Button>
              <Button variant="outlined" onClick={() => setState({ kind: "idle" })}>
                {t("common.cancel")}
              </Button>
            </div>
          </div>
        ) : null}
        {state.kind === "done" ? (
          <div role="status" className="grid gap-2 rounded-md border p-3">
            <p className="text-sm font-medium">{t("yourData.done")}</p>
            <Counts outcome={state.outcome} t={t} label={t("yourData.done")} />
            <Warnings outcome={state.outcome} t={t} />
          </div>
        ) : null}
        {state.kind === "failed" ? (
          <p role="alert" className="text-sm text-destructive">
            {state.message}
          </p>
        ) : null}
      </div>
    </section>
  );
}
