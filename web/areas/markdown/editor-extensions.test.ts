import "./editor-test-dom";
import { Editor } from "@tiptap/react";
import { afterEach, describe, expect, it } from "vitest";
import { editorExtensions } from "./editor-extensions";
import { normalizeTaskLines } from "./markdown-text";
import { markdownOf } from "./rich-edit-area";

const editors: Editor[] = [];
afterEach(() => {
  while (editors.length) editors.pop()?.destroy();
});

/** Loads a stored text the way the editor does and writes it back out. */
function roundTrip(stored: string): string {
  const editor = new Editor({
    extensions: editorExtensions("Write"),
    content: normalizeTaskLines(stored).text,
    contentType: "markdown",
  });
  editors.push(editor);
  return markdownOf(editor);
}

describe("editor Markdown round trip", { timeout: 30_000 }, () => {
  it.each([
    ["checklist, exactly", "- [ ] milk\n- [x] bread"],
    ["nested checklist", "- [ ] trip\n  - [x] tickets\n  - [ ] hotel\n- [ ] back"],
    ["bullets nested", "- one\n- two\n  - three"],
    ["numbered list", "1. a\n2. b"],
    ["emphasis, strike, code", "**bold** and *it* and ~~gone~~ and `x*y`"],
    ["heading and quote", "# Title\n\n> quoted"],
    ["link with text", "[site](https://example.com)"],
    ["bare addresses stay bare", "see https://example.com/a and www.example.org"],
    ["fenced code untouched", "```\n[ ] code\nline \\\n```"],
    ["table kept as written", "| a | b |\n|---|---|\n| **1** | 2 |\n\nafter"],
    ["image kept as written", "look ![alt](https://img.example/x.png) here"],
    ["footnote kept as written", "text[^1]\n\n[^1]: the note"],
    ["ampersand and angle brackets as typed", "Tom & Jerry < 3 > 2"],
    ["raw HTML stays text", "<b>hi</b>"],
    ["literal entity survives", "a &amp;copy; b"],
    ["a closing list gets no empty paragraph after it", "intro\n\n- [ ] last"],
    ["blank lines kept", "a\n\n\n\nb"],
    ["empty text", ""],
  ])("%s", (_name, stored) => {
    expect(roundTrip(stored)).toBe(stored);
  });

  it.each([
    ["bare checklist lines gain their marker", "[ ] a\n[x] b", "- [ ] a\n- [x] b"],
    ["capital X reads as ticked", "- [X] a", "- [x] a"],
    ["line break inside a paragraph has no backslash", "one\ntwo\n\nnext", "one\ntwo\n\nnext"],
    ["written backslash breaks are relaxed", "one\\\ntwo", "one\ntwo"],
    ["star bullets written with a dash", "* a\n* b", "- a\n- b"],
  ])("%s", (_name, stored, written) => {
    expect(roundTrip(stored)).toBe(written);
  });

  it.each([
    ["apart from the text: bare", ["see ", "https://example.com/a", ". More"], "see https://example.com/a. More"],
    ["glued to a word before it: angle brackets", ["see", "https://example.com", ""], "see<https://example.com>"],
    ["glued to a word after it: angle brackets", ["", "https://example.com", "s"], "<https://example.com>s"],
    ["www address glued: written in full", ["at", "www.example.org", ""], "at[www.example.org](http://www.example.org)"],
  ])("a link whose text is its address, %s", (_name, [before, address, after], written) => {
    const href = address.startsWith("www.") ? `http://${address}` : address;
    const editor = new Editor({
      extensions: editorExtensions("Write"),
      content: {
        type: "doc",
        content: [
          {
            type: "paragraph",
            content: [
              ...(before ? [{ type: "text", text: before }] : []),
              { type: "text", text: address, marks: [{ type: "link", attrs: { href } }] },
              ...(after ? [{ type: "text", text: after }] : []),
            ],
          },
        ],
      },
    });
    editors.push(editor);
    const markdown = markdownOf(editor);
    expect(markdown).toBe(written);
    expect(roundTrip(markdown)).toBe(markdown);
  });

  it.each([
    ["an attribute with underscores", 'x <span class="a_b">t</span> y'],
    ["an address with stars and underscores", '<img src="x*y_z.png"> and <a href="https://x.example/a_b">l</a>'],
    ["brackets and a tilde in attributes", '<span title="a ~ [b]">x</span>'],
    ["markup in a comment", "a <!-- a_b *c* [d] --> b"],
    ["an entity in an attribute", '<abbr title="R&amp;D">RD</abbr>'],
    ["tags around Markdown", "<kbd>Ctrl</kbd>+<kbd>C</kbd> and <mark>**bold**</mark>"],
  ])("one edit adds no escapes to inline HTML: %s", (_name, stored) => {
    const editor = new Editor({
      extensions: editorExtensions("Write"),
      content: normalizeTaskLines(stored).text,
      contentType: "markdown",
    });
    editors.push(editor);
    editor.chain().setTextSelection(editor.state.doc.content.size - 1).insertContent("!").run();
    expect(markdownOf(editor)).toBe(`${stored}!`);
  });

  it("writes back what it wrote unchanged", () => {
    const once = roundTrip("[ ] a\none\ntwo\n\n* b\n\n| x |\n|---|\n| y |");
    expect(roundTrip(once)).toBe(once);
  });
});
