// Telling whether an event comes from inside a rich-text editor, for hosts (dialogs, say) that have their
// own meaning for keys such as Escape, which the editor already uses to cancel.

/** The attribute that marks the editor's whole box, its toolbar and link field included. */
export const RICH_EDIT_AREA_ATTRIBUTE = "data-rich-edit-area";

/** Whether the event target lies inside a rich-text editor. */
export function isInRichEditArea(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest(`[${RICH_EDIT_AREA_ATTRIBUTE}]`) !== null;
}
