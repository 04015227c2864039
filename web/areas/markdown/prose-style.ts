import { cn } from "@/ui/cn";

/** Default style: compact prose in the small text size. */
export const proseStyle = cn(
  "min-w-0 text-sm leading-relaxed",
  "[&_p]:my-0 [&_p:not(:last-child)]:mb-2",
  "[&_ul]:list-disc [&_ol]:list-decimal [&_ul]:pl-5 [&_ol]:pl-5 [&_ul]:my-0 [&_ol]:my-0",
  "[&_ul:not(:last-child)]:mb-2 [&_ol:not(:last-child)]:mb-2 [&_li>ul]:mb-0 [&_li>ol]:mb-0",
  "[&_ul.contains-task-list]:pl-0 [&_li_ul.contains-task-list]:pl-5 [&_li.task-list-item]:list-none",
  "[&_strong]:font-semibold [&_em]:italic [&_del]:line-through",
  "[&_code]:rounded [&_code]:bg-accent [&_code]:px-1 [&_code]:py-0.5 [&_code]:font-mono [&_code]:text-[0.85em]",
  "[&_pre]:overflow-x-auto [&_pre]:rounded [&_pre]:bg-accent [&_pre]:p-2 [&_pre:not(:last-child)]:mb-2 [&_pre_code]:p-0",
  "[&_a]:text-primary [&_a]:underline [&_a]:underline-offset-2 [&_a]:[overflow-wrap:anywhere]",
  "[&_h1]:text-base [&_h1]:font-bold [&_h2]:text-sm [&_h2]:font-bold [&_h3]:text-sm [&_h3]:font-semibold",
  "[&_h1:not(:last-child)]:mb-2 [&_h2:not(:last-child)]:mb-2 [&_h3:not(:last-child)]:mb-2",
  "[&_blockquote]:border-l-2 [&_blockquote]:border-muted-foreground/50 [&_blockquote]:pl-3 [&_blockquote]:text-muted-foreground",
  "[&_blockquote:not(:last-child)]:mb-2 [&_hr]:my-3 [&_hr]:border-border",
  "[&_table]:border-collapse [&_table:not(:last-child)]:mb-2 [&_th]:border [&_td]:border [&_th]:border-border [&_td]:border-border",
  "[&_th]:px-2 [&_td]:px-2 [&_th]:py-1 [&_td]:py-1 [&_th]:text-left [&_th]:font-semibold",
);

/** The editing surface: the same prose, plus the editor's own checklist markup and its placeholder. */
export const editorSurfaceStyle = cn(
  proseStyle,
  "px-3 py-2 outline-none",
  "[&_ul[data-type=taskList]]:list-none [&_ul[data-type=taskList]]:pl-0 [&_li_ul[data-type=taskList]]:pl-5",
  "[&_li[data-checked]]:flex [&_li[data-checked]]:items-start [&_li[data-checked]]:gap-1.5",
  "[&_li[data-checked]>label]:mt-[3px] [&_li[data-checked]>label]:flex [&_li[data-checked]>label]:select-none",
  "[&_li[data-checked]>div]:min-w-0 [&_li[data-checked]>div]:flex-1",
  "[&_li[data-checked]_input]:size-3.5 [&_li[data-checked]_input]:accent-primary",
  "[&_.is-editor-empty:first-child]:before:pointer-events-none [&_.is-editor-empty:first-child]:before:float-left",
  "[&_.is-editor-empty:first-child]:before:h-0 [&_.is-editor-empty:first-child]:before:text-muted-foreground",
  "[&_.is-editor-empty:first-child]:before:content-[attr(data-placeholder)]",
);
