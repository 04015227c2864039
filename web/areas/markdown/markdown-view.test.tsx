import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { MarkdownView } from "./markdown-view";

async function tick(text: string, name: string | RegExp): Promise<string | undefined> {
  const onTick = vi.fn();
  render(<MarkdownView text={text} onTick={onTick} />);
  await userEvent.click(screen.getByRole("checkbox", { name }));
  expect(onTick.mock.calls.length).toBeLessThanOrEqual(1);
  return onTick.mock.calls[0]?.[0];
}

describe("MarkdownView", () => {
  it("before the renderer is fetched, holds the text's frame empty, then shows the text", async () => {
    vi.resetModules();
    const fresh = await import("./markdown-view");
    const { container } = render(<fresh.MarkdownView text="**bold** word" className="mine" />);
    const frame = container.querySelector("[data-markdown-view]");
    expect(frame).toHaveClass("mine");
    expect(frame).toHaveAttribute("aria-busy", "true");
    expect(frame).toBeEmptyDOMElement();
    await screen.findByText("bold");
    expect(container.querySelector("strong")).toHaveTextContent("bold");
    expect(container.querySelector("[data-markdown-view]")).not.toHaveAttribute("aria-busy");
  });

  it("renders tables, strikethrough, autolinks and single-line breaks", () => {
    const { container } = render(
      <MarkdownView text={"| a | b |\n|---|---|\n| 1 | 2 |\n\n~~gone~~ see www.example.com\nnext line"} />,
    );
    expect(screen.getByRole("table")).toBeInTheDocument();
    expect(screen.getByRole("cell", { name: "2" })).toBeInTheDocument();
    expect(container.querySelector("del")).toHaveTextContent("gone");
    const link = screen.getByRole("link", { name: "www.example.com" });
    expect(link).toHaveAttribute("href", "http://www.example.com");
    expect(link).toHaveAttribute("target", "_blank");
    expect(link).toHaveAttribute("rel", "noopener noreferrer");
    expect(container.querySelector("br")).not.toBeNull();
  });

  it("shows raw HTML as text, never as markup", () => {
    const { container } = render(<MarkdownView text={'<img src=x onerror="alert(1)"> after'} />);
    expect(container.querySelector("img")).toBeNull();
    expect(container).toHaveTextContent('<img src=x onerror="alert(1)"> after');
  });

  it.each([
    "[x](javascript:alert(1))",
    "[x](JavaScript:alert(1))",
    "[x](data:text/html,<b>hi</b>)",
    "[x](vbscript:msgbox)",
    "[x]()",
  ])("shows %s as its plain text, not as a link", (text) => {
    const { container } = render(<MarkdownView text={text} />);
    expect(container.querySelector("a")).toBeNull();
    expect(container).toHaveTextContent(/^x$/);
  });

  it("keeps footnote links within the text: no new window, and a click scrolls to the note in the same view", async () => {
    const scrolled: Element[] = [];
    const scrollIntoView = vi.fn(function (this: Element) {
      scrolled.push(this);
    });
    Element.prototype.scrollIntoView = scrollIntoView;
    const text = "Claim[^1]\n\n[^1]: The source";
    const { container } = render(
      <>
        <MarkdownView text={"Other[^1]\n\n[^1]: Another text's note"} />
        <div data-testid="second">
          <MarkdownView text={text} />
        </div>
      </>,
    );
    const second = screen.getByTestId("second");
    const reference = second.querySelector("a[data-footnote-ref]") as HTMLAnchorElement;
    expect(reference).not.toHaveAttribute("target");
    expect(fireEvent.click(reference)).toBe(false);
    expect(scrolled).toHaveLength(1);
    expect(scrolled[0]).toHaveTextContent("The source");
    expect(second.contains(scrolled[0] ?? null)).toBe(true);

    const back = second.querySelector("a[data-footnote-backref]") as HTMLAnchorElement;
    expect(fireEvent.click(back)).toBe(false);
    expect(scrolled[1]).toBe(reference);
    expect(container.querySelectorAll("a[target]")).toHaveLength(0);
  });

  it("names each box after its item and shows its state", () => {
    render(<MarkdownView text={"- [x] milk\n- [ ] bread\n  - [ ] rye"} />);
    expect(screen.getByRole("checkbox", { name: "milk" })).toHaveAttribute("aria-checked", "true");
    expect(screen.getByRole("checkbox", { name: "bread" })).toHaveAttribute("aria-checked", "false");
    expect(screen.getByRole("checkbox", { name: "rye" })).toBeInTheDocument();
  });

  it("keeps boxes inert without a tick handler", () => {
    render(<MarkdownView text="- [ ] milk" />);
    expect(screen.getByRole("checkbox", { name: "milk" })).toBeDisabled();
  });

  it("shows bare checklist lines as items, but not inside fenced code", () => {
    render(<MarkdownView text={"[ ] word\n\n```\n[ ] code\n```"} />);
    expect(screen.getAllByRole("checkbox")).toHaveLength(1);
    expect(screen.getByRole("checkbox", { name: "word" })).toBeInTheDocument();
    expect(screen.getByText("[ ] code")).toBeInTheDocument();
  });

  it.each([
    ["a bare line: only the box changes, no marker added", "[ ] word", "word", "[x] word"],
    ["unticking a capital X", "- [X] word", "word", "- [ ] word"],
    ["third item after two bare lines", "[ ] one\n[ ] two\n- [ ] three", "three", "[ ] one\n[ ] two\n- [x] three"],
    ["second of two bare lines", "[ ] one\n[ ] two\n- [ ] three", "two", "[ ] one\n[x] two\n- [ ] three"],
    ["nested item", "- [ ] outer\n  - [ ] inner\n  - [x] done", "inner", "- [ ] outer\n  - [x] inner\n  - [x] done"],
    ["indented bare lines", "intro\n\n  [ ] a\n  [ ] b", "b", "intro\n\n  [ ] a\n  [x] b"],
    ["CRLF text", "[ ] a\r\n[ ] b\r\n- [ ] c\r\n", "c", "[ ] a\r\n[ ] b\r\n- [x] c\r\n"],
    ["after a fenced block with bare lines", "```\n[ ] x\n```\n[ ] a\n[ ] b", "b", "```\n[ ] x\n```\n[ ] a\n[x] b"],
    ["star marker, tab after the box", "* [x]\tgo", "go", "* [ ]\tgo"],
    ["inside a block quote", "> - [ ] quoted", "quoted", "> - [x] quoted"],
  ])("ticks %s", async (_name, text, item, expected) => {
    expect(await tick(text, item)).toBe(expected);
  });
});
