// Tags: the record and its kinds, its cache keys and writes, and the small pieces other screens use (the
// kind mark and chooser, the chip and the picker). The tags screen and the tag page are loaded by the
// route table straight from their own modules.

export {
  TAG_KINDS,
  TagFailure,
  TagKind,
  fetchTags,
  normalizeTag,
  offersCreation,
  tagKeys,
  tagMutations,
  tagsMatching,
  tagsQueries,
  toggledSelection,
  useCreateTag,
  useDeleteTag,
  useUpdateTag,
  type Tag,
  type TagItems,
} from "./api";
export { KindChooser, TagChip, TagKindMark, kindGroupKey, kindLabelKey } from "./tag-kind";
export { TagPicker, type TagPickerProps } from "./tag-picker";
