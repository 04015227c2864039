import { Loader2 } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { isDesktopHost } from "@/core/host";
import { useT } from "@/core/i18n";
import { Button } from "@/ui/button";
import { useServiceWorker } from "./register-service-worker";
import { downloadProgress, page } from "./update-prompt-support";
import type { Update } from "./updater";

/** How often a check for a new version runs, in both modes. */
const CHECK_INTERVAL_MS = 3_600_000;
/** Browser mode: the page reloads after this long even if the new worker has not taken control. */
const RELOAD_FALLBACK_MS = 10_000;

type Status = "waiting" | "applying" | "failed";

/**
 * Offers a new version at the bottom of the window: in the desktop host one that the host's updater found, installed
 * with progress and followed by a restart; in a browser a new service worker that is waiting to take over.
 */
export function UpdatePrompt() {
  return isDesktopHost() ? <DesktopUpdatePrompt /> : <BrowserUpdatePrompt />;
}

/** The prompt's state and the one way to apply: the action found last, with failures reported. */
function usePromptState() {
  const [status, setStatus] = useState<Status | null>(null);
  const [progress, setProgress] = useState<number | null>(null);
  const apply = useRef<(() => Promise<void>) | null>(null);

  const offer = useCallback((action: () => Promise<void>) => {
    apply.current = action;
    setStatus("waiting");
  }, []);

  const run = useCallback(async () => {
    const action = apply.current;
    if (!action) return;
    setProgress(null);
    setStatus("applying");
    try {
      await action();
    } catch (error) {
      console.warn("Update failed", error);
      setStatus("failed");
    }
  }, []);

  return { status, progress, setProgress, offer, run };
}

function DesktopUpdatePrompt() {
  const { status, progress, setProgress, offer, run } = usePromptState();

  useEffect(() => {
    if (/android/i.test(navigator.userAgent)) return;
    let live = true;
    // The host holds a found update until its handle is closed: a later find replaces the standing
    // offer and lets its handle go, except while an install runs.
    let offered: Update | null = null;
    let installing = false;
    const release = (update: Update | null) => void update?.close().catch(() => undefined);
    const checkNow = async () => {
      try {
        const { check } = await import("./updater");
        const update = await check();
        if (!update) return;
        if (!live || installing) return release(update);
        release(offered);
        offered = update;
        offer(async () => {
          installing = true;
          try {
            await update.downloadAndInstall(downloadProgress(setProgress));
          } finally {
            installing = false;
          }
          const { restart } = await import("./process");
          await restart();
        });
      } catch (error) {
        console.warn("Native update check failed", error);
      }
    };
    void checkNow();
    const timer = setInterval(() => void checkNow(), CHECK_INTERVAL_MS);
    return () => {
      live = false;
      clearInterval(timer);
      if (!installing) release(offered);
    };
  }, [offer, setProgress]);

  return <UpdateCard status={status} progress={progress} onApply={run} />;
}

function BrowserUpdatePrompt() {
  const { status, progress, offer, run } = usePromptState();
  const live = useRef(true);
  const timer = useRef<ReturnType<typeof setInterval> | undefined>(undefined);
  const update = useRef<(reloadPage?: boolean) => Promise<void>>(async () => undefined);

  const { updateServiceWorker } = useServiceWorker({
    onNeedRefresh() {
      if (!live.current) return;
      offer(async () => {
        const reload = setTimeout(() => page.reload(), RELOAD_FALLBACK_MS);
        try {
          await update.current(true);
        } catch (error) {
          clearTimeout(reload);
          throw error;
        }
      });
    },
    onRegisteredSW(_url, registration) {
      if (!registration || !live.current) return;
      clearInterval(timer.current);
      timer.current = setInterval(() => void registration.update(), CHECK_INTERVAL_MS);
    },
  });
  update.current = updateServiceWorker;

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
      clearInterval(timer.current);
    };
  }, []);

  return <UpdateCard status={status} progress={progress} onApply={run} />;
}

function UpdateCard({ status, progress, onApply }: { status: Status | null; progress: number | null; onApply: () => void }) {
  return status ? <ShownUpdateCard status={status} progress={progress} onApply={onApply} /> : null;
}

function ShownUpdateCard({ status, progress, onApply }: { status: Status; progress: number | null; onApply: () => void }) {
  const { t } = useT();
  const applying = status === "applying";
  const percent = progress === null ? null : Math.round(progress * 100);
  return (
    <div
      role="status"
      aria-live="polite"
      aria-busy={applying}
      className="pointer-events-auto flex flex-col gap-2 rounded-lg border bg-popover px-3 py-2 text-sm text-popover-foreground shadow-lg"
    >
      <div className="flex items-center gap-2">
        {applying && <Loader2 aria-hidden="true" className="size-4 shrink-0 animate-spin" />}
        <span className="flex-1">
          {applying ? t("update.applying") : status === "failed" ? t("update.failed") : t("update.available")}
        </span>
        {applying ? (
          percent !== null && <span className="text-muted-foreground tabular-nums">{percent}%</span>
        ) : (
          <Button size="small" variant="secondary" onClick={onApply}>
            {t("update.action")}
          </Button>
        )}
      </div>
      {applying && percent !== null && (
        <div className="h-1 overflow-hidden rounded-full bg-muted">
          <div className="h-full rounded-full bg-primary transition-[width] duration-200" style={{ width: `${percent}%` }} />
        </div>
      )}
    </div>
  );
}
