import type { MessageKey } from "@/i18n";
import type { Ambition } from "./api";

/** The three WOOP answers of a goal, in order, with their label and prompt. */
export const WOOP_BLOCKS: readonly { field: keyof Pick<Ambition, "outcome" | "obstacle" | "plan">; label: MessageKey; placeholder: MessageKey }[] = [
  { field: "outcome", label: "woop.outcome", placeholder: "woop.outcomePlaceholder" },
  { field: "obstacle", label: "woop.obstacle", placeholder: "woop.obstaclePlaceholder" },
  { field: "plan", label: "woop.plan", placeholder: "woop.planPlaceholder" },
];
