import "@testing-library/jest-dom/vitest";
import "fake-indexeddb/auto";
import { cleanup } from "@testing-library/react";
import { afterEach } from "vitest";
import { loadMarkdownRenderer } from "@/areas/markdown/markdown-renderer-loader";
import { LOCALES, loadCatalogue } from "@/i18n";

// jsdom lacks layout observers and media queries; components only need them to exist.
class NoopResizeObserver {
  observe(): void {}
  unobserve(): void {}
  disconnect(): void {}
}
if (!("ResizeObserver" in globalThis)) {
  Object.defineProperty(globalThis, "ResizeObserver", { value: NoopResizeObserver, configurable: true, writable: true });
}
if (typeof window.matchMedia !== "function") {
  Object.defineProperty(window, "matchMedia", {
    configurable: true,
    writable: true,
    value: (query: string): MediaQueryList =>
      ({
        matches: false,
        media: query,
        onchange: null,
        addEventListener: () => undefined,
        removeEventListener: () => undefined,
        addListener: () => undefined,
        removeListener: () => undefined,
        dispatchEvent: () => false,
      }) as MediaQueryList,
  });
}

afterEach(() => {
  cleanup();
  localStorage.clear();
  sessionStorage.clear();
});

// Screens are tested in every language at once: the tables the app fetches on demand are all here.
await Promise.all(LOCALES.map((locale) => loadCatalogue(locale.code)));

// Texts shown as Markdown render at once, as they do once the page has fetched the renderer.
await loadMarkdownRenderer();
