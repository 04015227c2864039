// The command palette: one field on Ctrl/Cmd+K that finds screens, records and actions and adds tasks from a
// typed line (quick add). Only the header's launcher is here; the palette's code comes when it is first needed.
export { CommandPaletteLauncher } from "./launcher";
export { QuickAddButton } from "./quick-add-button";
