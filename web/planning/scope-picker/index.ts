// The role-and-project picker: a popover with a search field, an entry for "all" and the project and
// role options. Filtering (task lists) or choosing (task editor, new-task dialog, notes).

export { ProjectStatusName, ScopePicker } from "./scope-picker";
export { projectsOfRoles, scopeOfProject, type ScopeProject, type ScopeRole } from "./scope-rules";
