import { invoke } from "./bridge";

/**
 * Opens a web, mail or telephone address ("http:", "https:", "mailto:", "tel:") with the system;
 * the host refuses any other address.
 */
export function openUrl(url: string): Promise<void> {
  return invoke("opener.openUrl", { url });
}
