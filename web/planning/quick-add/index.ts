export { parseQuickAdd, partKey, fold } from "./parse";
export type { QuickAddPart, QuickAddResult, Named } from "./parse";
