import type { AsyncRouteComponent } from "@tanstack/react-router";
import { createElement, use, useReducer, type ComponentType } from "react";
import { EmptyState } from "./empty-state";
import { useT } from "./i18n";

/** What a lazily loaded screen needs from the page: a reload, and whether the site answers at all. */
export interface LazyScreenPage {
  reload(): void;
  /** True when the site that served the page answers a request now, whatever its status. */
  siteAnswers(): Promise<boolean>;
}

/** A file of the site that no service worker answers from its cache: a request for it reaches the site. */
const PROBE_PATH = "/robots.txt";

const browserPage: LazyScreenPage = {
  reload: () => window.location.reload(),
  async siteAnswers() {
    try {
      await fetch(PROBE_PATH, { method: "HEAD", cache: "no-store" });
      return true;
    } catch {
      return false;
    }
  },
};

const RELOAD_KEY_PREFIX = "lazy_screen_reload:";

function message(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** Marks the reload for this error in this browser session; false when it was already made once. */
function firstReloadFor(error: unknown): boolean {
  const key = RELOAD_KEY_PREFIX + message(error);
  try {
    if (sessionStorage.getItem(key)) return false;
    sessionStorage.setItem(key, "1");
    return true;
  } catch {
    return false;
  }
}

type PropsOf<C> = C extends (props: infer P) => unknown ? P : never;

/** In place of a screen whose code could not be fetched for want of a connection; the layout around it stays. */
function ScreenUnavailable({ retry }: { retry: () => void }) {
  const { t } = useT();
  return <EmptyState title={t("screen.unavailable")} hint={t("screen.unavailableHint")} actionLabel={t("common.retry")} onAction={retry} />;
}

/**
 * Builds `lazyScreen` for a page. A screen module is fetched the first time its route is entered (or a link to it
 * is hovered or focused). When that fetch fails while the site still answers, the file is gone — a newer build
 * replaced it — and the page reloads once for that error; a second failure in the same browser session shows the
 * error. When the site does not answer (no connection, the service stopped) nothing is gone: the screen says it
 * could not be loaded, in place, the page stays with its cached data, and Retry or the next visit to the route
 * tries the fetch again.
 */
export function createLazyScreen(page: LazyScreenPage) {
  return function lazyScreen<T extends Record<string, unknown>, K extends keyof T & string>(
    importer: () => Promise<T>,
    exportName: K,
  ): AsyncRouteComponent<PropsOf<T[K]>> {
    let component: ComponentType<Record<string, unknown>> | undefined;
    let loading: Promise<void> | undefined;
    let failure: { error: unknown; gone: boolean } | undefined;
    let reloading = false;

    const load = (): Promise<void> => {
      if (component) return Promise.resolve();
      if (!loading) {
        failure = undefined;
        loading = importer()
          .then(
            (module) => {
              component = module[exportName] as ComponentType<Record<string, unknown>>;
            },
            async (error: unknown) => {
              failure = { error, gone: await page.siteAnswers() };
            },
          )
          .then(() => {
            loading = undefined;
          });
      }
      return loading;
    };

    function LazyScreen(props: Record<string, unknown>) {
      const [, rerender] = useReducer((n: number) => n + 1, 0);
      if (failure) {
        const { error, gone } = failure;
        if (reloading || (gone && firstReloadFor(error))) {
          if (!reloading) page.reload();
          reloading = true;
          // Stay suspended while the document reloads.
          throw new Promise<never>(() => undefined);
        }
        if (gone) throw error;
        return createElement(ScreenUnavailable, { retry: () => void load().then(rerender) });
      }
      if (!component) use(load());
      return createElement(component as ComponentType<Record<string, unknown>>, props);
    }

    const screen = LazyScreen as unknown as AsyncRouteComponent<PropsOf<T[K]>>;
    screen.preload = () => (component ? undefined : load());
    return screen;
  };
}

export const lazyScreen = createLazyScreen(browserPage);
