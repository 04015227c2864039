import { memo, useState, type ComponentProps } from "react";
import { useT } from "@/core/i18n";
import { lazyPart } from "@/ui/lazy-part";
import { clockLabel } from "../calendar";
import { MIN_DRAWN_PX, type OverflowMark, type WeekItem } from "./layout";

export interface OverflowButtonProps {
  mark: OverflowMark;
  startHour: number;
  blockLabel: (item: WeekItem) => string;
  onOpen: (item: WeekItem) => void;
}

export interface OverflowPartProps extends OverflowButtonProps {
  /** The list was asked for before its code was here: it opens as it appears. */
  openAtOnce: boolean;
  onAsk: () => void;
}

/** The "+N" button itself: the number of blocks of a busy hour that do not fit side by side. */
export function OverflowMarkButton({ mark, startHour, onClick, ...props }: ComponentProps<"button"> & { mark: OverflowMark; startHour: number }) {
  const { t, locale } = useT();
  const minutes = startHour * 60 + mark.top;
  const time = clockLabel(new Date(2000, 0, 1, Math.floor(minutes / 60), Math.round(minutes % 60)), locale);
  return (
    <button
      type="button"
      data-overflow={mark.id}
      aria-label={t("week.moreBlocks", { n: mark.hidden, date: time })}
      {...props}
      onClick={(event) => {
        event.stopPropagation();
        onClick?.(event);
      }}
      className="absolute flex items-start justify-center rounded-md border border-border bg-background/90 pt-0.5 text-[11px] font-medium text-foreground shadow-sm outline-none hover:bg-muted focus-visible:ring-2 focus-visible:ring-ring"
      style={{
        top: mark.top + 1,
        height: Math.max(MIN_DRAWN_PX, mark.height - 2),
        left: `calc(${mark.left}% + 1px)`,
        width: `calc(${mark.width}% - 2px)`,
        zIndex: 10 + mark.depth,
      }}
    >
      +{mark.hidden}
    </button>
  );
}

// The list a "+N" opens is a popover whose code comes with the task editor's, or when it is first asked for.
const overflowList = lazyPart<OverflowPartProps>(() => import("./overflow-list").then((module) => module.OverflowList), {
  needed: (props) => props.openAtOnce,
  fallback: ({ mark, startHour, onAsk }) => <OverflowMarkButton mark={mark} startHour={startHour} onClick={onAsk} />,
});

/** Fetches the code of the lists that "+N" buttons open. */
export const preloadOverflowList = overflowList.preload;

/** A busy hour's "+N": the number of blocks that do not fit side by side; it opens the hour's list. */
export const OverflowButton = memo(function OverflowButton(props: OverflowButtonProps) {
  const [asked, setAsked] = useState(false);
  return <overflowList.Part {...props} openAtOnce={asked} onAsk={() => setAsked(true)} />;
});
