// Focus: one role or project the app narrows to for a while, kept on this device. Screens with a
// role/project filter open narrowed with `useScopeFilter(ALL_SCOPE)` (or read `useFocusScope()` and follow
// it themselves); `FocusProvider` and `FocusBanner` fill the signed-in layout's slots.

export { FocusProvider, useFocus, useFocusScope, useScopeFilter, type FocusValue } from "./focus-provider";
export { elapsedMinutes, elapsedText, parseFocusState, readFocusState, type FocusScope, type FocusState } from "./focus-state";
export { FocusBanner, FocusName } from "./focus-banner";
