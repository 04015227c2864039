import { describe, expect, it } from "vitest";
import { resizeBounds, resizedByDrag, resizedBySteps } from "./resize";

describe("changing a block's length", () => {
  it.each<[string, number, number, number, number]>([
    // name, start (minutes after midnight), length, pixels dragged → new length
    ["a little movement changes nothing", 540, 60, 7, 60],
    ["8 px down is a quarter hour more", 540, 60, 8, 75],
    ["down by 50 px: three quarters more (rounded)", 540, 60, 50, 105],
    ["up by 30 px: half an hour less", 540, 60, -30, 30],
    ["never shorter than a quarter hour", 540, 60, -300, 15],
    ["never past the midnight of its day", 1380, 30, 300, 60],
    ["a block ending at midnight cannot grow", 1410, 30, 60, 30],
    ["a block running past midnight grows on the day it ends on", 1320, 180, 600, 780],
    ["… up to that day's midnight", 1320, 180, 2000, 1560],
  ])("%s", (_name, start, length, px, expected) => {
    expect(resizedByDrag(length, px, resizeBounds(start, length))).toBe(expected);
  });

  it.each<[string, number, number, number, number]>([
    ["one step longer", 540, 60, 1, 75],
    ["one step shorter", 540, 60, -1, 45],
    ["a quarter hour cannot get shorter", 540, 15, -1, 15],
    ["an odd length steps by quarter hours, down to a quarter hour", 540, 20, -1, 15],
    ["23:45 for a quarter hour cannot get longer", 1425, 15, 1, 15],
  ])("from the keyboard: %s", (_name, start, length, steps, expected) => {
    expect(resizedBySteps(length, steps, resizeBounds(start, length))).toBe(expected);
  });
});
