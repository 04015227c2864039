import { Search } from "lucide-react";
import { useEffect, useState } from "react";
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

  useEffect(() => afterFirstScreen(() => void layer.preload()), []);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey && event.key.toLowerCase() === "k") {
        event.preventDefault();
        setShortcutsOpen(false);
        setStartText("");
        setOpen(true);
        return;
      }
      if (event.key === "?" && !event.ctrlKey && !event.metaKey && !event.altKey && !typesText(event.target) && !open) {
        event.preventDefault();
        setShortcutsOpen(true);
      }
    };
    const onQuickAdd = () => {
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
          setOpen(true);
        }}
        className="text-muted-foreground"
      >
        <Search aria-hidden />
        <kbd className="hidden font-sans text-xs sm:inline">Ctrl K</kbd>
      </Button>
      <layer.Part open={open} startText={startText} onOpenChange={setOpen} shortcutsOpen={shortcutsOpen} onShortcutsChange={setShortcutsOpen} />
    </>
  );
}
