import { describe, expect, it } from "vitest";
import { blockColors, darkFill, luminance } from "./binding-block";

const contrast = (a: number, b: number) => (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
const inkLuminance = (ink: string) => (ink === "#ffffff" ? 1 : ink === "#000000" ? 0 : Number.NaN);

describe("a block's colours", () => {
  it("fills a stored block with its colour mixed half into the page, whatever the theme, and an occurrence a quarter", () => {
    expect(blockColors("#fecaca", false)).toMatchObject({
      backgroundColor: "color-mix(in srgb, #fecaca 50%, var(--background))",
      borderColor: "#fecaca",
      borderStyle: "solid",
    });
    expect(blockColors("#fecaca", true)).toMatchObject({
      backgroundColor: "color-mix(in srgb, #fecaca 25%, var(--background))",
      borderStyle: "dashed",
    });
  });

  it.each(["#fecaca", "#fed7aa", "#fef08a", "#bbf7d0", "#99f6e4", "#bfdbfe", "#ddd6fe", "#fbcfe8", "#cbd5e1", "#ef4444", "#1e3a8a"])(
    "keeps the text on %s readable on the dark page (at least 4.5 : 1)",
    (color) => {
      for (const virtual of [false, true]) {
        const fill = darkFill(color, virtual ? 0.25 : 0.5);
        const ink = blockColors(color, virtual)["--block-ink" as keyof ReturnType<typeof blockColors>] as string;
        expect(fill).not.toBeNull();
        expect(contrast(luminance(fill ?? []), inkLuminance(ink))).toBeGreaterThanOrEqual(4.5);
      }
    },
  );
});
