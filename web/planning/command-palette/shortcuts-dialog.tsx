import { useT, type MessageKey } from "@/core/i18n";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/ui/dialog";

/** The app's keyboard shortcuts: keys as written on a keyboard, what they do from the catalogue. */
const SHORTCUTS: ReadonlyArray<{ keys: string[]; what: MessageKey }> = [
  { keys: ["Ctrl+K", "⌘K"], what: "shortcuts.palette" },
  { keys: ["Ctrl+K", "+"], what: "shortcuts.quickAdd" },
  { keys: ["?"], what: "shortcuts.help" },
  { keys: ["Ctrl+B", "⌘B"], what: "shortcuts.sidebar" },
  { keys: ["Ctrl+Z", "⌘Z"], what: "shortcuts.undo" },
  { keys: ["←", "↑", "→", "↓"], what: "shortcuts.weekMove" },
  { keys: ["Shift+↑", "Shift+↓"], what: "shortcuts.weekResize" },
  { keys: ["Enter"], what: "shortcuts.weekOpen" },
  { keys: ["Esc"], what: "shortcuts.close" },
];

export function ShortcutsDialog({ open, onOpenChange }: { open: boolean; onOpenChange: (open: boolean) => void }) {
  const { t } = useT();
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent closeLabel={t("common.close")} className="max-w-lg">
        <DialogHeader>
          <DialogTitle>{t("shortcuts.title")}</DialogTitle>
          <DialogDescription className="sr-only">{t("shortcuts.title")}</DialogDescription>
        </DialogHeader>
        <table className="w-full text-sm">
          <tbody>
            {SHORTCUTS.map((row) => (
              <tr key={row.what + row.keys.join()} className="border-b last:border-b-0">
                <td className="py-2 pr-4 align-top whitespace-nowrap">
                  {row.keys.map((key, i) => (
                    <span key={key}>
                      {i > 0 ? " " : null}
                      <kbd className="rounded border bg-muted px-1.5 py-0.5 font-mono text-xs">{key}</kbd>
                    </span>
                  ))}
                </td>
                <td className="py-2">{t(row.what)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </DialogContent>
    </Dialog>
  );
}
