import { DEFAULT_ROLE_COLOR } from "./api";

/** The colours the icon picker offers, the default first. A role may hold any CSS colour. */
export const ROLE_PALETTE = [
  DEFAULT_ROLE_COLOR,
  "#fecaca",
  "#fed7aa",
  "#fef08a",
  "#bbf7d0",
  "#99f6e4",
  "#bfdbfe",
  "#ddd6fe",
  "#fbcfe8",
  "#e5e7eb",
] as const;

/** The role's colour, or the default one when the role has none. */
export function roleColorOrDefault(color: string | null | undefined): string {
  return color && color.trim() !== "" ? color : DEFAULT_ROLE_COLOR;
}

/**
 * A soft fill: the colour mixed into the page background in sRGB, the colour taking `share` of the mix
 * (written as a whole percentage). It follows the theme because the background does.
 */
export function roleTint(color: string, share = 0.25): string {
  return `color-mix(in srgb, ${color} ${Math.round(share * 100)}%, var(--background))`;
}

/** A readable ink on the tint: the colour in OKLCH, 0.22 darker and twice as saturated, hue kept. */
export function roleInk(color: string): string {
  return `oklch(from ${color} calc(l - 0.22) calc(c * 2) h)`;
}
