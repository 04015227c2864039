import { Square, SquareCheck } from "lucide-react";
import { useMemo, type ComponentProps } from "react";
import Markdown, { type Components, type Options } from "react-markdown";
import remarkBreaks from "remark-breaks";
import remarkGfm from "remark-gfm";
import { cn } from "@/ui/cn";
import { normalizeTaskLines, toggleTaskAt } from "./markdown-text";
import { proseStyle } from "./prose-style";

/** Extra plugins that change the rendered HTML tree (marking search hits, say). */
export type MarkdownTreePlugins = NonNullable<Options["rehypePlugins"]>;

export interface MarkdownViewProps {
  /** The stored Markdown text. */
  text: string;
  /** Classes added to (and overriding) the default compact prose style. */
  className?: string;
  rehypePlugins?: MarkdownTreePlugins;
  /**
   * Called with the whole text, changed in exactly one checklist box, when the reader ticks or unticks an
   * item. Without it the boxes are shown but inert.
   */
  onTick?: (text: string) => void;
}


// The small part of the HTML tree's shape that the checklist plugin reads and writes.
interface TreeNode {
  type: string;
  tagName?: string;
  value?: string;
  properties?: Record<string, unknown>;
  children?: TreeNode[];
  position?: { start: { offset?: number } };
}

const OFFSET = "dataTaskOffset";
/** Marks the root of one rendered text. */
const VIEW_ATTRIBUTE = "data-markdown-view";
const LABEL = "dataTaskLabel";

function hasClass(node: TreeNode, name: string): boolean {
  const value = node.properties?.className;
  return Array.isArray(value) ? value.includes(name) : value === name;
}

/** The checkbox of a checklist item, not looking into nested lists. */
function findCheckbox(node: TreeNode): TreeNode | null {
  for (const child of node.children ?? []) {
    if (child.type !== "element" || child.tagName === "ul" || child.tagName === "ol") continue;
    if (child.tagName === "input" && child.properties?.type === "checkbox") return child;
    const found = findCheckbox(child);
    if (found) return found;
  }
  return null;
}

/** The item's own text, without its nested lists, to name its checkbox. */
function ownText(node: TreeNode): string {
  if (node.type === "text") return node.value ?? "";
  if (node.tagName === "ul" || node.tagName === "ol") return "";
  return (node.children ?? []).map(ownText).join("");
}

/**
 * Marks every checklist box with where its item starts in the source and with the item's text, which the
 * box uses as its accessible name.
 */
function rehypeTaskItems() {
  const visit = (node: TreeNode) => {
    if (node.type === "element" && node.tagName === "li" && hasClass(node, "task-list-item")) {
      const box = findCheckbox(node);
      if (box) {
        box.properties = {
          ...box.properties,
          [OFFSET]: node.position?.start.offset,
          [LABEL]: ownText(node).replace(/\s+/g, " ").trim(),
        };
      }
    }
    node.children?.forEach(visit);
  };
  return (tree: TreeNode) => visit(tree);
}

function TaskBox({ checked, label, onToggle }: { checked: boolean; label: string; onToggle?: () => void }) {
  const Icon = checked ? SquareCheck : Square;
  return (
    <button
      type="button"
      role="checkbox"
      aria-checked={checked}
      aria-label={label || undefined}
      disabled={!onToggle}
      onClick={onToggle}
      className={cn(
        "mr-1.5 inline-flex size-4 translate-y-[3px] items-center justify-center rounded-sm align-top outline-none",
        "focus-visible:ring-2 focus-visible:ring-ring disabled:cursor-default",
        onToggle && "cursor-pointer",
        checked ? "text-primary" : "text-muted-foreground",
      )}
    >
      <Icon className="size-4" aria-hidden="true" />
    </button>
  );
}

/** The element of the view with the given id (footnotes and their references), not looking elsewhere. */
function inSameView(from: Element, id: string): Element | null {
  const view = from.closest(`[${VIEW_ATTRIBUTE}]`);
  return view?.querySelector(`[id="${CSS.escape(id)}"]`) ?? null;
}

function MarkdownLink({ node: _node, href, children, ...props }: ComponentProps<"a"> & { node?: unknown }) {
  // The renderer empties addresses of schemes that could run code (javascript:, data:, vbscript:); such a
  // link, or one without any address, is shown as its plain text.
  if (!href) return <span>{children}</span>;
  if (href.startsWith("#")) {
    // A footnote or its way back: scrolls within this text, never navigating the page or leaving it.
    return (
      <a
        {...props}
        href={href}
        onClick={(event) => {
          event.preventDefault();
          const target = inSameView(event.currentTarget, decodeURIComponent(href.slice(1)));
          target?.scrollIntoView({ block: "nearest" });
        }}
      >
        {children}
      </a>
    );
  }
  return (
    <a {...props} href={href} target="_blank" rel="noopener noreferrer">
      {children}
    </a>
  );
}

/**
 * Shows a Markdown text (tables, strikethrough, checklists, autolinks, footnotes; single line breaks are
 * visible). Checklist boxes can be ticked in place when `onTick` is given.
 */
export function MarkdownRenderer({ text, className, rehypePlugins, onTick }: MarkdownViewProps) {
  const normalized = useMemo(() => normalizeTaskLines(text), [text]);

  const components = useMemo<Components>(() => {
    const toggle = (offset: number) => {
      if (!onTick) return;
      const changed = toggleTaskAt(text, offset, normalized.insertions);
      if (changed !== null) onTick(changed);
    };
    return {
      a: MarkdownLink,
      input: ({ node, ...props }) => {
        if (props.type !== "checkbox") return <input {...props} />;
        const properties = (node?.properties ?? {}) as Record<string, unknown>;
        const offset = typeof properties[OFFSET] === "number" ? (properties[OFFSET] as number) : null;
        const label = typeof properties[LABEL] === "string" ? (properties[LABEL] as string) : "";
        return (
          <TaskBox
            checked={Boolean(props.checked)}
            label={label}
            onToggle={onTick && offset !== null ? () => toggle(offset) : undefined}
          />
        );
      },
    };
  }, [text, normalized, onTick]);

  const plugins = useMemo(() => [rehypeTaskItems, ...(rehypePlugins ?? [])], [rehypePlugins]);

  return (
    <div className={cn(proseStyle, className)} {...{ [VIEW_ATTRIBUTE]: "" }}>
      <Markdown remarkPlugins={[remarkGfm, remarkBreaks]} rehypePlugins={plugins} components={components}>
        {normalized.text}
      </Markdown>
    </div>
  );
}
