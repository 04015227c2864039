// Task lists: the list component (plan by day and by role or project, recurring, paused and closed
// tabs, or a project page's sections), its rows, and the small controls of the "/tasks" screen. The
// screen itself is loaded by the route table from its own module.

export {
  filterTasks,
  projectsInOrder,
  type ListEntry,
  type ListFilter,
} from "./plan-groups";
export { TaskList, type NewTaskDefaults } from "./task-list";
export { TaskRow, scopeTextOf } from "./task-row";
export { SearchBox } from "./search-box";
export { TagFilter } from "./tag-filter";
export { DateField } from "./date-field";
export { MonthCalendar } from "./month-calendar";
