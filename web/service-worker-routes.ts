// Which page loads the service worker leaves to the network instead of answering with the entry page.
//
// Beside the interface the service's origin carries the API, the CalDAV tree and its discovery address. A
// browser that opens one of those (a calendar address pasted into the address bar, a feed link) must reach
// the service, never get the application's entry page from the precache.

/** Paths that are never answered with the entry page; matched against the path and the query. */
export const NETWORK_NAVIGATIONS: RegExp[] = [/^\/api\//, /^\/dav(\/|$|\?)/, /^\/\.well-known\//];

/** True when a page load of this path (with its query) goes to the network rather than to the entry page. */
export function leftToNetwork(pathAndQuery: string): boolean {
  return NETWORK_NAVIGATIONS.some((pattern) => pattern.test(pathAndQuery));
}
