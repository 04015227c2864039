// Dates (birthdays, anniversaries, memorials): the record, its occurrences in a range, its queries, and the
// pieces that show occurrences on other screens. The dates screen is loaded by the route table from its own module.

export {
  occurrencesInRange,
  type Anniversary,
  type Occurrence,
} from "./anniversary";
export { datesQueries } from "./api";
export { KindMark, kindLabelKey } from "./kind-mark";
export { preloadOccurrencePreview, useOccurrencePreview } from "./use-occurrence-preview";
export { useListOccurrences, useOccurrencesInRange } from "./use-occurrences";
