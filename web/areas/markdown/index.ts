// Markdown text display and editing shared by every screen that shows a long text. The rich-text editor
// itself is loaded on demand: import it only through `LazyRichEditArea`.

export { InlineEditArea, type InlineEditAreaProps } from "./inline-edit-area";
export { MarkdownView, type MarkdownTreePlugins, type MarkdownViewProps } from "./markdown-view";
export { linkAddress, normalizeTaskLines, relaxHardBreaks, toggleTaskAt, type NormalizedTaskLines } from "./markdown-text";
export { LazyRichEditArea, loadRichEditor, loadRichEditorSoon, preloadRichEditor } from "./rich-editor-loader";
export type { RichEditAreaProps } from "./rich-edit-area";
export { RICH_EDIT_AREA_ATTRIBUTE, isInRichEditArea } from "./rich-edit-target";
