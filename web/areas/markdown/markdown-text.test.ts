import { describe, expect, it } from "vitest";
import { linkAddress, normalizeTaskLines, relaxHardBreaks, toggleTaskAt } from "./markdown-text";

describe("normalizeTaskLines", () => {
  it.each([
    ["bare open item", "[ ] milk", "- [ ] milk", [0]],
    ["bare ticked items, both cases", "[x] a\n[X] b", "- [x] a\n- [X] b", [0, 8]],
    ["indentation kept before the marker", "  [ ] a\n\t[x]\tb", "  - [ ] a\n\t- [x]\tb", [2, 11]],
    ["items already marked are left alone", "- [ ] a\n* [x] b", "- [ ] a\n* [x] b", []],
    ["no blank after the box", "[ ]milk\n[x]", "[ ]milk\n[x]", []],
    ["other box contents", "[-] a\n[xx] b", "[-] a\n[xx] b", []],
    ["fenced blocks untouched", "```\n[ ] code\n```\n[ ] real", "```\n[ ] code\n```\n- [ ] real", [17]],
    ["tilde fences, indented fence lines", "  ~~~\n[ ] code\n  ~~~\n[x] real", "  ~~~\n[ ] code\n  ~~~\n- [x] real", [21]],
    ["an unclosed fence runs to the end", "```\n[ ] a\n[ ] b", "```\n[ ] a\n[ ] b", []],
    ["CRLF line endings kept", "[ ] a\r\n[ ] b\r\n", "- [ ] a\r\n- [ ] b\r\n", [0, 9]],
    ["empty text", "", "", []],
  ])("%s", (_name, input, text, insertions) => {
    expect(normalizeTaskLines(input)).toEqual({ text, insertions });
  });

  it("reports offsets at which the rewritten text holds the inserted marker", () => {
    const { text, insertions } = normalizeTaskLines("intro\n  [ ] a\n[x] b\n  - [ ] c\n[ ] d");
    for (const at of insertions) expect(text.slice(at, at + 2)).toBe("- ");
    expect(insertions).toHaveLength(3);
  });
});

describe("relaxHardBreaks", () => {
  it.each([
    ["single trailing backslash dropped", "one\\\ntwo", "one\ntwo"],
    ["double backslash kept", "one\\\\\ntwo", "one\\\\\ntwo"],
    ["backslash inside a fenced block kept", "```\na \\\n```\nb\\", "```\na \\\n```\nb"],
    ["tilde fence", "~~~\nx\\\n~~~", "~~~\nx\\\n~~~"],
    ["backslash before CR of a CRLF line", "one\\\r\ntwo", "one\r\ntwo"],
    ["backslash mid-line untouched", "a \\ b", "a \\ b"],
    ["last line", "end\\", "end"],
    ["nothing to do", "plain\n\ntext", "plain\n\ntext"],
  ])("%s", (_name, input, expected) => {
    expect(relaxHardBreaks(input)).toBe(expected);
  });
});

describe("toggleTaskAt", () => {
  it.each([
    // [stored text, item offset in the normalised text, insertions, expected]
    ["open item ticked", "- [ ] a", 0, [], "- [x] a"],
    ["ticked item opened", "- [x] a", 0, [], "- [ ] a"],
    ["capital X opened", "* [X] a", 0, [], "* [ ] a"],
    ["plus marker", "+ [ ] a", 0, [], "+ [x] a"],
    ["numbered item", "1. [ ] a", 0, [], "1. [x] a"],
    ["bare item: offset equals its own insertion", "[ ] a", 0, [0], "[x] a"],
    ["nothing matches", "- plain", 0, [], null],
    ["offset past the end", "- [ ] a", 30, [], null],
  ])("%s", (_name, stored, offset, insertions, expected) => {
    expect(toggleTaskAt(stored, offset, insertions)).toBe(expected);
  });

  it("shifts by two for every insertion strictly before the item", () => {
    const stored = "[ ] one\n[ ] two\n- [ ] three";
    const { text, insertions } = normalizeTaskLines(stored);
    const third = text.indexOf("- [ ] three");
    expect(toggleTaskAt(stored, third, insertions)).toBe("[ ] one\n[ ] two\n- [x] three");
    const second = text.indexOf("- [ ] two");
    expect(toggleTaskAt(stored, second, insertions)).toBe("[ ] one\n[x] two\n- [ ] three");
  });
});

describe("linkAddress", () => {
  it.each([
    ["example.com", "https://example.com"],
    ["  example.com/a b ", "https://example.com/a b"],
    ["mailto:me@example.com", "mailto:me@example.com"],
    ["http://example.com", "http://example.com"],
    ["web+app.x-1:thing", "web+app.x-1:thing"],
    ["1http:x", "https://1http:x"],
    ["   ", ""],
  ])("%j → %j", (typed, expected) => {
    expect(linkAddress(typed)).toBe(expected);
  });
});
