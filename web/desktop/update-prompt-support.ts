import type { DownloadEvent } from "./updater";

/**
 * Turns download events into the fraction done, from 0 to 1: the announced length is the total (none counts as 0,
 * and then only the start and the end move the fraction); each chunk adds to what was received.
 */
export function downloadProgress(onProgress: (fraction: number) => void): (event: DownloadEvent) => void {
  let total = 0;
  let received = 0;
  return (event) => {
    switch (event.event) {
      case "Started":
        total = event.data.contentLength ?? 0;
        onProgress(0);
        break;
      case "Progress":
        received += event.data.chunkLength;
        if (total > 0) onProgress(Math.min(received / total, 1));
        break;
      case "Finished":
        onProgress(1);
        break;
    }
  };
}

/** Reloads the page (a seam for tests: jsdom cannot reload). */
export const page = {
  reload(): void {
    window.location.reload();
  },
};
