import { invoke } from "./bridge";

/** The product name, "Orbela". */
export const getName = () => invoke<string>("app.getName");
/** The application's version, a semantic version such as "0.1.8". */
export const getVersion = () => invoke<string>("app.getVersion");
/** The version of the web view that the desktop host runs the interface in. */
export const getHostVersion = () => invoke<string>("app.getHostVersion");
/** The bundle identifier. */
export const getIdentifier = () => invoke<string>("app.getIdentifier");
