import { createContext } from "react";

/** True inside a dialog's or sheet's panel: what floats from there belongs to the dialog's own layer. */
export const InDialogContext = createContext(false);
