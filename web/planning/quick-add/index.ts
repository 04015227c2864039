export { parseQuickAdd, partKey, fold, QuickPriority } from "./parse";
export type { QuickAddContext, QuickAddPart, QuickAddResult, QuickAddLanguage, Named } from "./parse";
