// Dates (birthdays, anniversaries, memorials): the record, its arithmetic, its cache keys and writes, and the
// pieces that show occurrences on other screens. The dates screen is loaded by the route table from its own module.

export {
  AnniversaryKind,
  LIST_DAYS_AHEAD,
  dateInYear,
  listOccurrences,
  nextOccurrence,
  occurrencesInRange,
  type Anniversary,
  type AnniversaryForm,
  type Occurrence,
  type ReminderTask,
} from "./anniversary";
export { DateFailure, dateMutations, datesKeys, datesQueries, fetchDates } from "./api";
export { KindMark, kindLabelKey } from "./kind-mark";
export { OccurrencePreviewDialog, type OccurrencePreviewDialogProps } from "./occurrence-preview-dialog";
export { preloadOccurrencePreview, useOccurrencePreview, type OccurrencePreview } from "./use-occurrence-preview";
export { useListOccurrences, useOccurrencesInRange } from "./use-occurrences";
