import { invoke } from "./bridge";

/** Ends this run of the application and starts it again. */
export function restart(): Promise<void> {
  return invoke("process.restart");
}
