declare global {
  interface Window {
    __ORBELA_HOST__?: unknown;
  }
}

/** True inside the desktop host, which injects its bridge global before any page script runs. */
export function isDesktopHost(): boolean {
  return typeof window !== "undefined" && "__ORBELA_HOST__" in window;
}
