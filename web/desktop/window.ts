import { invoke } from "./bridge";

/** Brings the application's window to the front and gives it the focus. */
export function setFocus(): Promise<void> {
  return invoke("window.setFocus");
}
