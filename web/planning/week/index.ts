// The week planner. The screen itself ("/week") is loaded by the route table from its own module; the
// layout of a week's blocks is exported for measuring.

export {
  DEFAULT_START_HOUR,
  HOUR_PX,
  NEUTRAL_COLOR,
  blockLines,
  layoutTimedBlocks,
  sortWeekBindings,
  startHourOf,
  taskColor,
  type PlacedBlock,
  type TimedItem,
  type WeekBindings,
  type WeekItem,
} from "./layout";
export { targetsUnderBlock, type DropTargetRect, type RectLike } from "./collision";
