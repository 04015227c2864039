import { DropdownMenu as MenuPrimitive } from "radix-ui";
import { createContext, useCallback, useContext, useEffect, useState, type ComponentProps, type Ref } from "react";
import { cn } from "./cn";
import { InDialogContext } from "./in-dialog";

/** The landmarks (and dialogs, which count as their own region) a menu can be mounted in. */
const LANDMARKS = [
  "main",
  "nav",
  "aside",
  "header",
  "footer",
  "[role=main]",
  "[role=navigation]",
  "[role=banner]",
  "[role=contentinfo]",
  "[role=complementary]",
  "[role=region]",
  "[role=search]",
].join(",");

/**
 * Where a menu opened from `origin` is mounted: inside the landmark holding it, so that the menu belongs to that
 * part of the page; the body when there is none or the origin sits in a dialog (a dialog's panel clips what
 * floats inside it).
 */
export function menuHome(origin: Element | null): HTMLElement | null {
  if (!origin || origin.closest("[role=dialog],[role=alertdialog]")) return null;
  return origin.closest<HTMLElement>(LANDMARKS);
}

const ModalContext = createContext(false);

/**
 * A drop-down menu. On a page it is non-modal by default: it leaves the page as it is and an outside click or focus
 * closes it. Inside a dialog it is modal by default, as the dialog is. A modal menu mounted in a landmark of the
 * page hides the rest of the page and makes it inert while open.
 */
export function DropdownMenu({ modal, ...props }: ComponentProps<typeof MenuPrimitive.Root>) {
  const inDialog = useContext(InDialogContext);
  const shownModal = modal ?? inDialog;
  return (
    <ModalContext.Provider value={shownModal}>
      <MenuPrimitive.Root modal={shownModal} {...props} />
    </ModalContext.Provider>
  );
}

export const DropdownMenuTrigger = MenuPrimitive.Trigger;

function assignRef<T>(ref: Ref<T> | undefined, value: T | null) {
  if (typeof ref === "function") ref(value);
  else if (ref) ref.current = value;
}

/**
 * While a modal menu is open, what Radix hides from assistive technology (everything outside the menu's branch of
 * the document) is made inert as well, so nothing hidden can take the focus.
 */
function useInertOutside(content: HTMLElement | null, active: boolean) {
  useEffect(() => {
    if (!active || !content) return;
    const made: HTMLElement[] = [];
    for (let node: HTMLElement | null = content; node && node !== document.body; node = node.parentElement) {
      const parent: HTMLElement | null = node.parentElement;
      if (!parent) break;
      for (const sibling of Array.from(parent.children)) {
        if (sibling === node || !(sibling instanceof HTMLElement) || sibling.inert) continue;
        if (["SCRIPT", "STYLE", "TEMPLATE"].includes(sibling.tagName) || sibling.hasAttribute("aria-live")) continue;
        sibling.inert = true;
        made.push(sibling);
      }
    }
    return () => {
      for (const element of made) element.inert = false;
    };
  }, [content, active]);
}

export function DropdownMenuContent({
  className,
  sideOffset = 4,
  container,
  ref,
  ...props
}: ComponentProps<typeof MenuPrimitive.Content> & {
  /** Where the menu is mounted; by default inside the landmark of the element that opens it. */
  container?: HTMLElement | null;
}) {
  const modal = useContext(ModalContext);
  // The menu's own mount point, placed as the menu opens: in the landmark of its trigger (which the menu is
  // labelled by), else in the body. It draws no box of its own.
  const [home] = useState(() => {
    if (typeof document === "undefined") return null;
    const element = document.createElement("div");
    element.style.display = "contents";
    element.dataset.slot = "dropdown-menu-home";
    return element;
  });
  // The open menu, and whether it sits in a landmark of the page rather than loose in the body.
  const [content, setContent] = useState<{ element: HTMLElement; inPage: boolean } | null>(null);
  const attach = useCallback(
    (element: HTMLDivElement | null) => {
      let inPage = container !== undefined && container !== null;
      if (element && home && container === undefined) {
        const trigger = document.getElementById(element.getAttribute("aria-labelledby") ?? "");
        const landmark = menuHome(trigger) ?? document.body;
        if (home.parentElement !== landmark) landmark.append(home);
        inPage = landmark !== document.body;
      }
      setContent(element ? { element, inPage } : null);
      assignRef(ref, element);
    },
    [home, container, ref],
  );
  useEffect(() => () => home?.remove(), [home]);
  useInertOutside(content?.element ?? null, modal && (content?.inPage ?? false));
  return (
    <MenuPrimitive.Portal container={container !== undefined ? container : home}>
      <MenuPrimitive.Content
        data-slot="dropdown-menu-content"
        ref={attach}
        sideOffset={sideOffset}
        className={cn(
          "z-50 min-w-[8rem] overflow-hidden rounded-md border bg-popover p-1 text-popover-foreground shadow-md",
          className,
        )}
        {...props}
      />
    </MenuPrimitive.Portal>
  );
}

export function DropdownMenuItem({
  className,
  variant = "default",
  ...props
}: ComponentProps<typeof MenuPrimitive.Item> & { variant?: "default" | "destructive" }) {
  return (
    <MenuPrimitive.Item
      data-slot="dropdown-menu-item"
      className={cn(
        "relative flex cursor-default select-none items-center gap-2 rounded-sm px-2 py-1.5 text-sm outline-none data-[disabled]:pointer-events-none data-[highlighted]:bg-accent data-[highlighted]:text-accent-foreground data-[disabled]:opacity-50 [&_svg]:size-4 [&_svg]:shrink-0 [&_svg]:text-muted-foreground",
        variant === "destructive" && "text-destructive data-[highlighted]:text-destructive",
        className,
      )}
      {...props}
    />
  );
}

export function DropdownMenuSeparator({ className, ...props }: ComponentProps<typeof MenuPrimitive.Separator>) {
  return <MenuPrimitive.Separator className={cn("-mx-1 my-1 h-px bg-border", className)} {...props} />;
}
