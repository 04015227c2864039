import { Search } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { afterFirstScreen } from "@/core/first-screen";
import { useT } from "@/core/i18n";
import { Button } from "@/ui/button";
import { lazyPart } from "@/ui/lazy-part";
import type { PaletteLayerProps } from "./palette-layer";
import { QUICK_ADD_EVENT } from "./quick-add-button";

// The palette, what it opens and the shortcuts list come once the first screen is shown, or at once when asked for.
const layer = lazyPart<PaletteLayerProps>(() => import("./palette-layer").then((module) => module.PaletteLayer), {
  needed: (props) => props.open || props.shortcutsOpen,
});

/** Whether a key press goes to a field that takes text (where "?" is typed, not a command). */
function typesText(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || target.closest("input, textarea, select, [contenteditable='true']") !== null;
}

/**
 * The header's search button and the keys that open the palette anywhere in the signed-in app: Ctrl/Cmd+K for the
 * palette, "?" outside a text field for the list of shortcuts; a screen's quick-add button opens it with "+" typed.
 */
export function CommandPaletteLauncher() {
  const { t } = useT();
  const [open, setOpen] = useState(false);
  const [startText, setStartText] = useState("");
  const [shortcutsOpen, setShortcutsOpen] = useState(false);
  // What is typed after the palette was asked for and before its field has the focus (its code may still be on
  // its way): kept, and handed to the field when it opens.
  const typed = useRef("");
  // Read, not taken: a field that opens again in the same opening (a development double mount) finds it too; each
  // way of opening starts it afresh.
  const takeTyped = useCallback(() => typed.current, []);

  useEffect(() => afterFirstScreen(() => void layer.preload()), []);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey && event.key.toLowerCase() === "k") {
        event.preventDefault();
        setShortcutsOpen(false);
        setStartText("");
        typed.current = "";
        setOpen(true);
        return;
      }
      if (event.key === "?" && !event.ctrlKey && !event.metaKey && !event.altKey && !typesText(event.target) && !open) {
        event.preventDefault();
        setShortcutsOpen(true);
      }
    };
    const onQuickAdd = () => {
      typed.current = "";
      setStartText("+");
      setOpen(true);
    };
    window.addEventListener("keydown", onKeyDown);
    window.addEventListener(QUICK_ADD_EVENT, onQuickAdd);
    return () => {
      window.removeEventListener("keydown", onKeyDown);
      window.removeEventListener(QUICK_ADD_EVENT, onQuickAdd);
    };
  }, [open]);

  useEffect(() => {
    if (!open) return;
    const keep = (event: KeyboardEvent) => {
      // Only until the field is there: from then on keys go where the focus is.
      if (document.querySelector("[data-palette-field]")) return;
      if (typesText(event.target) || event.ctrlKey || event.metaKey || event.altKey) return;
      if (event.key.length === 1) typed.current += event.key;
      else if (event.key === "Backspace") typed.current = typed.current.slice(0, -1);
      else return;
      event.preventDefault();
    };
    window.addEventListener("keydown", keep, true);
    return () => window.removeEventListener("keydown", keep, true);
  }, [open]);

  return (
    <>
      <Button
        variant="plain"
        size="small"
        aria-label={t("palette.open")}
        aria-keyshortcuts="Control+K Meta+K"
        onPointerEnter={() => void layer.preload()}
        onFocus={() => void layer.preload()}
        onClick={() => {
          setStartText("");
          typed.current = "";
          setOpen(true);
        }}
        className="text-muted-foreground"
      >
        <Search aria-hidden />
        <kbd className="hidden font-sans text-xs sm:inline">Ctrl K</kbd>
      </Button>
      <layer.Part open={open} startText={startText} takeTyped={takeTyped} onOpenChange={setOpen} shortcutsOpen={shortcutsOpen} onShortcutsChange={setShortcutsOpen} />
    </>
  );
}
