import { Check } from "lucide-react";
import { useT } from "@/core/i18n";
import { cn } from "@/ui/cn";
import { Dialog, DialogContent, DialogHeader, DialogTitle } from "@/ui/dialog";
import { ROLE_PALETTE, roleColorOrDefault, roleInk, roleTint } from "./role-colors";
import { ROLE_ICON_NAMES, ROLE_ICONS } from "./role-icons";

export interface IconPickerProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  iconName: string;
  color: string;
  /** A swatch was picked; the dialog stays open. */
  onColorChange: (color: string) => void;
  /** An icon was picked; the dialog closes. */
  onIconChange: (iconName: string) => void;
}

/** A palette colour as its catalogue key writes it (without the "#"). */
type PaletteHex = (typeof ROLE_PALETTE)[number] extends `#${infer Hex}` ? Hex : never;

/** Picks a role's colour from the palette and its glyph from the icon table. */
export function IconPicker({ open, onOpenChange, iconName, color, onColorChange, onIconChange }: IconPickerProps) {
  const { t } = useT();
  const shown = roleColorOrDefault(color);
  const current = shown.toLowerCase();
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent closeLabel={t("common.close")} aria-describedby={undefined} className="max-w-md">
        <DialogHeader>
          <DialogTitle>{t("roles.chooseIcon")}</DialogTitle>
        </DialogHeader>
        <div className="flex flex-wrap gap-2">
          {ROLE_PALETTE.map((swatch) => {
            const picked = swatch === current;
            return (
              <button
                key={swatch}
                type="button"
                aria-label={t(`roles.color.${swatch.slice(1) as PaletteHex}`)}
                title={t(`roles.color.${swatch.slice(1) as PaletteHex}`)}
                aria-pressed={picked}
                onClick={() => onColorChange(swatch)}
                className="flex size-8 items-center justify-center rounded-full border border-black/10 outline-none transition-transform hover:scale-110 focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-offset-2 focus-visible:ring-offset-background"
                style={{ backgroundColor: swatch, color: roleInk(swatch) }}
              >
                {picked ? <Check className="size-4" strokeWidth={3} aria-hidden="true" /> : null}
              </button>
            );
          })}
        </div>
        <div className="grid grid-cols-6 gap-2 sm:grid-cols-8">
          {ROLE_ICON_NAMES.map((name) => {
            const Glyph = ROLE_ICONS[name];
            const picked = name === iconName;
            return (
              <button
                key={name}
                type="button"
                aria-label={t(`roles.icon.${name}`)}
                title={t(`roles.icon.${name}`)}
                aria-pressed={picked}
                onClick={() => {
                  onIconChange(name);
                  onOpenChange(false);
                }}
                className={cn(
                  "flex aspect-square items-center justify-center rounded-md border border-transparent outline-none transition-colors focus-visible:ring-2 focus-visible:ring-ring",
                  !picked && "hover:bg-accent",
                )}
                style={picked ? { backgroundColor: roleTint(shown, 0.45), color: roleInk(shown), borderColor: roleInk(shown) } : undefined}
              >
                <Glyph className="size-5" aria-hidden="true" />
              </button>
            );
          })}
        </div>
      </DialogContent>
    </Dialog>
  );
}
