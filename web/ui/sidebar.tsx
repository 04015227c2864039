import { PanelLeft } from "lucide-react";
import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ComponentProps, type ReactNode } from "react";
import { Button } from "./button";
import { cn } from "./cn";
import { lazyPart } from "./lazy-part";
import { useIsNarrow } from "./use-is-narrow";

interface SidebarSheetProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  label: string;
  closeLabel: string;
  children: ReactNode;
}

// Only narrow windows show the sidebar as a sheet: its code comes when a narrow window first draws it.
const sidebarSheet = lazyPart<SidebarSheetProps>(() =>
  import("./sheet").then(({ Sheet, SheetContent, SheetDescription, SheetTitle }) =>
    function SidebarSheet({ open, onOpenChange, label, closeLabel, children }: SidebarSheetProps) {
      return (
        <Sheet open={open} onOpenChange={onOpenChange}>
          <SheetContent className="w-72 bg-sidebar p-0 text-sidebar-foreground" closeLabel={closeLabel} aria-describedby={undefined}>
            <SheetTitle className="sr-only">{label}</SheetTitle>
            <SheetDescription className="sr-only">{label}</SheetDescription>
            <nav aria-label={label} className="flex h-full flex-col">
              {children}
            </nav>
          </SheetContent>
        </Sheet>
      );
    },
  ),
);

interface SidebarState {
  /** Wide windows: whether the column is shown. */
  open: boolean;
  /** Narrow windows: whether the sheet is shown. */
  openMobile: boolean;
  isNarrow: boolean;
  setOpenMobile: (open: boolean) => void;
  toggle: () => void;
}

const SidebarContext = createContext<SidebarState | null>(null);

export function useSidebar(): SidebarState {
  const value = useContext(SidebarContext);
  if (!value) throw new Error("useSidebar must be used inside SidebarProvider");
  return value;
}

/** Whether a key press belongs to a field that edits text, which keeps its own meaning of the key (bold, for one). */
function inEditor(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement) return true;
  return target.closest('[contenteditable]:not([contenteditable="false"])') !== null;
}

/** Holds the sidebar's open state; Ctrl+B or Cmd+B toggles it anywhere but inside a text field or editor. */
export function SidebarProvider({ children, className }: { children: ReactNode; className?: string }) {
  const isNarrow = useIsNarrow();
  const [open, setOpen] = useState(true);
  const [openMobile, setOpenMobile] = useState(false);

  const toggle = useCallback(() => {
    if (isNarrow) setOpenMobile((value) => !value);
    else setOpen((value) => !value);
  }, [isNarrow]);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key.toLowerCase() !== "b" || !(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey) return;
      if (inEditor(event.target)) return;
      event.preventDefault();
      toggle();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [toggle]);

  const value = useMemo(() => ({ open, openMobile, isNarrow, setOpenMobile, toggle }), [open, openMobile, isNarrow, toggle]);
  return (
    <SidebarContext.Provider value={value}>
      <div data-slot="sidebar-wrapper" className={cn("flex h-dvh w-full overflow-hidden", className)}>
        {children}
      </div>
    </SidebarContext.Provider>
  );
}

/**
 * A fixed 16rem column on wide windows that slides fully out of view when closed; an 18rem sheet from the
 * left on narrow ones, whose close button is labelled `closeLabel`.
 */
export function Sidebar({ children, label, closeLabel }: { children: ReactNode; label: string; closeLabel: string }) {
  const { open, openMobile, isNarrow, setOpenMobile } = useSidebar();
  if (isNarrow) {
    return (
      <sidebarSheet.Part open={openMobile} onOpenChange={setOpenMobile} label={label} closeLabel={closeLabel}>
        {children}
      </sidebarSheet.Part>
    );
  }
  return (
    <div
      data-state={open ? "expanded" : "collapsed"}
      className={cn("relative shrink-0 transition-[width] duration-200 ease-linear", open ? "w-64" : "w-0")}
    >
      <nav
        aria-label={label}
        aria-hidden={open ? undefined : true}
        inert={!open}
        className={cn(
          "fixed inset-y-0 left-0 z-10 flex h-dvh w-64 flex-col border-r border-sidebar-border bg-sidebar text-sidebar-foreground transition-transform duration-200 ease-linear",
          open ? "translate-x-0" : "-translate-x-full",
        )}
      >
        {children}
      </nav>
    </div>
  );
}

export function SidebarTrigger({ className, ...props }: ComponentProps<typeof Button>) {
  const { toggle } = useSidebar();
  return (
    <Button variant="plain" size="icon" className={cn("size-8", className)} onClick={toggle} {...props}>
      <PanelLeft aria-hidden="true" />
      <span className="sr-only">Toggle Sidebar</span>
    </Button>
  );
}
