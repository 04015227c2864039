/**
 * Client of the desktop host's updater: asks the update endpoint for a newer version and installs it
 * (download, signature check and replacement of the application folder happen in the host).
 */
import { Channel, closeResource, invoke } from "./bridge";

/** The download's progress, in the order the host sends it. */
export type DownloadEvent =
  | { event: "Started"; data: { contentLength: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished"; data?: undefined };

interface UpdateMetadata {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
  rawJson: Record<string, unknown>;
}

/** A newer version that a check found; the host holds it by `rid` until it is closed. */
export class Update {
  readonly rid: number;
  readonly currentVersion: string;
  readonly version: string;
  readonly date: string | null;
  readonly body: string | null;
  readonly rawJson: Record<string, unknown>;

  constructor(metadata: UpdateMetadata) {
    this.rid = metadata.rid;
    this.currentVersion = metadata.currentVersion;
    this.version = metadata.version;
    this.date = metadata.date ?? null;
    this.body = metadata.body ?? null;
    this.rawJson = metadata.rawJson;
  }

  /** Downloads, verifies and installs the new version; resolves once it is in place. */
  async downloadAndInstall(onEvent: (event: DownloadEvent) => void = () => undefined): Promise<void> {
    const channel = new Channel<DownloadEvent>(onEvent);
    try {
      await invoke("updater.downloadAndInstall", { rid: this.rid, onEvent: channel });
    } finally {
      channel.close();
    }
  }

  /** Releases the host's handle. */
  close(): Promise<void> {
    return closeResource(this.rid);
  }
}

/** Asks the update endpoint for a version above the running one; null when none is offered. */
export async function check(): Promise<Update | null> {
  const found = await invoke<UpdateMetadata | null>("updater.check", {});
  return found ? new Update(found) : null;
}
