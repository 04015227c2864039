// Focus: one role or project the app narrows to for a while, kept on this device. Screens with a
// role/project filter open narrowed with `useScopeFilter(ALL_SCOPE)` (or read `useFocusScope()` and follow
// it themselves); `FocusProvider` and `FocusBanner` fill the signed-in layout's slots.

export { FocusProvider, useFocus, useFocusScope, useScopeFilter } from "./focus-provider";
export { FocusBanner } from "./focus-banner";
