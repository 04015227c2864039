import { lazyRouteComponent } from "@tanstack/react-router";

/**
 * A screen module fetched the first time its route is entered (or a link to it is hovered or focused).
 * When the fetch fails because the file is gone (a newer build replaced it), the page reloads once for
 * that error; a second failure in the same browser session shows the error.
 */
export const lazyScreen = lazyRouteComponent;
