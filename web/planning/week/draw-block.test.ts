import { describe, expect, it } from "vitest";
import { drawnLength, steppedLength } from "./draw-block";

describe("a drawn block's length", () => {
  it.each([
    ["pulled to 10:30 from 09:00", 9 * 60, 10 * 60 + 30, 90],
    ["a few minutes either side of a step snaps to it", 9 * 60, 10 * 60 + 36, 90],
    ["past the middle of a step takes the next", 9 * 60, 10 * 60 + 38, 105],
    ["hardly pulled is one step", 9 * 60, 9 * 60 + 3, 15],
    ["pulled above the start is one step", 9 * 60, 8 * 60, 15],
    ["never past midnight", 23 * 60, 24 * 60 + 50, 60],
  ])("%s", (_, start, pointer, minutes) => {
    expect(drawnLength(start, pointer)).toBe(minutes);
  });

  it.each([
    [9 * 60, 30, 1, 45],
    [9 * 60, 30, -1, 15],
    [9 * 60, 15, -1, 15],
    [23 * 60 + 30, 30, 1, 30],
  ] as const)("from %i, %i minutes stepped %i is %i", (start, minutes, direction, expected) => {
    expect(steppedLength(start, minutes, direction)).toBe(expected);
  });
});
