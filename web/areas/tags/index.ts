// Tags: the record, its queries, and the small pieces other screens use (the
// kind mark, the chip and the picker). The tags screen and the tag page are loaded by the
// route table straight from their own modules.

export {
  tagsQueries,
  type Tag,
} from "./api";
export { TagChip, TagKindMark } from "./tag-kind";
export { TagPicker } from "./tag-picker";
