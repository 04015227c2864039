// The time grid's scrolling and sizes: it opens at 08:00 and at the leading day's column, the header and
// all-day rows follow its sideways scroll, and its scroll bar's width and the columns' widths are
// measured again as the window or the grid resizes.

import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { HOUR_PX, OPEN_AT_HOUR } from "./layout";

export function useGridScroll(weekKey: string, startHour: number, leadingDay: number | null, todayIndex: number | null) {
  const scrollerRef = useRef<HTMLDivElement | null>(null);
  const [scroller, setScroller] = useState<HTMLDivElement | null>(null);
  const columnsRef = useRef<HTMLDivElement | null>(null);
  const headerViewRef = useRef<HTMLDivElement | null>(null);
  const allDayViewRef = useRef<HTMLDivElement | null>(null);
  const [scrollbar, setScrollbar] = useState(0);
  /** The day columns' widths in whole pixels, for the layout's readable widths. */
  const [dayPx, setDayPx] = useState<readonly number[] | null>(null);

  const setScrollerNode = useCallback((node: HTMLDivElement | null) => {
    scrollerRef.current = node;
    setScroller(node);
  }, []);

  const syncSideways = useCallback(() => {
    const left = scrollerRef.current?.scrollLeft ?? 0;
    if (headerViewRef.current) headerViewRef.current.scrollLeft = left;
    if (allDayViewRef.current) allDayViewRef.current.scrollLeft = left;
  }, []);

  useLayoutEffect(() => {
    const node = scrollerRef.current;
    if (node) node.scrollTop = HOUR_PX * (OPEN_AT_HOUR - startHour);
  }, [weekKey, startHour]);

  useLayoutEffect(() => {
    const node = scrollerRef.current;
    const columns = columnsRef.current;
    if (!node || !columns) return;
    const column = leadingDay === null ? null : (columns.children[leadingDay] as HTMLElement | undefined);
    node.scrollLeft = column ? column.getBoundingClientRect().left - columns.getBoundingClientRect().left : 0;
    syncSideways();
  }, [weekKey, leadingDay, syncSideways]);

  useEffect(() => {
    const node = scroller;
    if (!node) return;
    const measure = () => setScrollbar(Math.max(0, node.offsetWidth - node.clientWidth));
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(node);
    window.addEventListener("resize", measure);
    return () => {
      observer.disconnect();
      window.removeEventListener("resize", measure);
    };
  }, [scroller]);

  useEffect(() => {
    const columns = columnsRef.current;
    if (!columns) return;
    const measure = () => {
      const widths = [...columns.children].map((child) => Math.round(child.getBoundingClientRect().width));
      setDayPx((old) => (old && old.length === widths.length && old.every((w, i) => w === widths[i]) ? old : widths));
    };
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(columns);
    return () => observer.disconnect();
  }, [todayIndex]);

  return { scrollerRef, scroller, setScrollerNode, columnsRef, headerViewRef, allDayViewRef, syncSideways, scrollbar, dayPx };
}
