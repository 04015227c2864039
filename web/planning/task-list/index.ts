// Task lists: the list component (plan by day and by role or project, recurring, paused and closed
// tabs, or a project page's sections), its rows, and the small controls of the "/tasks" screen. The
// screen itself is loaded by the route table from its own module.

export {
  filterTasks,
  groupOrderOf,
  mergeDateOccurrences,
  occurrencesForList,
  pausedGroups,
  planGroups,
  planSections,
  projectSections,
  projectsInOrder,
  repeatingSections,
  scopeKeyOf,
  type DateOccurrence,
  type GroupKey,
  type GroupOrder,
  type Grouping,
  type ListEntry,
  type ListFilter,
  type ListGroup,
  type PlanGroup,
} from "./plan-groups";
export { TaskList, type NewTaskDefaults, type TaskListProps, type TaskListTab } from "./task-list";
export { scopeColumnWidth } from "./scope-column";
export { TaskRow, scopeTextOf, type TaskRowProps } from "./task-row";
export { ListDrag, type ListDragProps } from "./list-drag";
export { NewTaskDialog, type NewTaskDialogProps, type NewTaskStart } from "./new-task-dialog";
export { SearchBox, type SearchBoxProps } from "./search-box";
export { PriorityFilter } from "./priority-filter";
export { TagFilter, type FilterTag } from "./tag-filter";
export { DateField, type DateFieldProps } from "./date-field";
export { MonthCalendar, type MonthCalendarProps } from "./month-calendar";
export { TrackerRing, WeekStrip, HEAT_COLORS } from "./tracker-activity";
export { GROUPING_STORAGE_KEY, readGrouping, storeGrouping } from "./grouping";
