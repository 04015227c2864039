import { createElement, useEffect, useReducer, type ComponentType } from "react";

export interface LazyPart<P extends object> {
  /** Renders the part once its code is here; until then its fallback (or nothing). */
  Part: ComponentType<P>;
  /** Fetches the part's code (once; a failed fetch is tried again by the next call). */
  preload: () => Promise<void>;
}

export interface LazyPartOptions<P extends object> {
  /** Whether the part must be shown now; until its code has come, a part not needed fetches nothing. */
  needed?: (props: P) => boolean;
  /** What stands in for the part until its code is here (a plain trigger for a menu). */
  fallback?: ComponentType<P>;
}

/**
 * A part of a screen whose code is fetched when it is first needed (a dialog when it first opens) or ahead of
 * time with `preload`, so that it is not among what the screen needs to show. Once here it always renders, so
 * a dialog keeps its closing animation, and every shown instance switches to it as soon as it arrives.
 */
export function lazyPart<P extends object>(load: () => Promise<ComponentType<P>>, options: LazyPartOptions<P> = {}): LazyPart<P> {
  const { needed = () => true, fallback } = options;
  let component: ComponentType<P> | undefined;
  let pending: Promise<void> | undefined;
  const waiting = new Set<() => void>();

  const preload = (): Promise<void> => {
    if (component) return Promise.resolve();
    pending ??= load().then(
      (loaded) => {
        component = loaded;
        pending = undefined;
        for (const rerender of [...waiting]) rerender();
      },
      () => {
        pending = undefined;
      },
    );
    return pending;
  };

  function Part(props: P) {
    const [, rerender] = useReducer((n: number) => n + 1, 0);
    const wanted = needed(props);
    useEffect(() => {
      if (component) return;
      waiting.add(rerender);
      return () => {
        waiting.delete(rerender);
      };
    }, []);
    useEffect(() => {
      if (!component && wanted) void preload();
    }, [wanted]);
    if (component) return createElement(component, props);
    return fallback ? createElement(fallback, props) : null;
  }

  return { Part, preload };
}
