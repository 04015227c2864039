// Markdown text display and editing shared by every screen that shows a long text. The rich-text editor
// itself is loaded on demand: import it only through `LazyRichEditArea`.

export { InlineEditArea } from "./inline-edit-area";
export { MarkdownView, type MarkdownTreePlugins } from "./markdown-view";
export { LazyRichEditArea, loadRichEditorSoon } from "./rich-editor-loader";
export { isInRichEditArea } from "./rich-edit-target";
