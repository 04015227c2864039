import { createContext, useContext, useLayoutEffect, useState, type ReactNode } from "react";

// Two contexts: screens hold only the (stable) setter, so filling the slot never re-renders them.
const ContentContext = createContext<ReactNode>(null);
const SetterContext = createContext<((content: ReactNode) => void) | null>(null);

const APP_TITLE = "Orbela";

/** Holds the one slot of header content that the current screen fills. */
export function PageHeaderProvider({ children }: { children: ReactNode }) {
  const [content, setContent] = useState<ReactNode>(null);
  return (
    <SetterContext.Provider value={setContent}>
      <ContentContext.Provider value={content}>{children}</ContentContext.Provider>
    </SetterContext.Provider>
  );
}

/** What the header bar shows after its toggle button. */
export function usePageHeaderContent(): ReactNode {
  return useContext(ContentContext);
}

/**
 * Puts `content` in the header bar while the calling screen is shown; with a title, the document title is
 * "title — Orbela". Both go back as soon as the screen goes away or is hidden.
 */
export function usePageHeader(content: ReactNode, title?: string): void {
  const setContent = useContext(SetterContext);
  // A layout effect: when the screen is hidden while the next screen's code loads, layout effects are
  // taken down at once (passive ones would stay until the hidden screen finally unmounts).
  useLayoutEffect(() => {
    setContent?.(content);
    if (title) document.title = `${title} — ${APP_TITLE}`;
    return () => {
      setContent?.(null);
      document.title = APP_TITLE;
    };
  }, [setContent, content, title]);
}
