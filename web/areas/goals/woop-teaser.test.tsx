import { render, screen } from "@testing-library/react";
import { expect, it } from "vitest";
import { WoopTeaser } from "./woop-teaser";

it("holds a blank line until the Markdown reader is here, then shows the answer's emphasis and nothing to click", async () => {
  const { container } = render(<WoopTeaser text={"**Run** a [marathon](https://example.org) ~~never~~ `daily`\n\n- [ ] and rest"} />);
  const line = container.firstElementChild!;
  expect(line.textContent).toBe("\u00a0");

  expect((await screen.findByText("Run")).tagName).toBe("STRONG");
  expect(screen.getByText("never").tagName).toBe("DEL");
  expect(screen.getByText("daily").tagName).toBe("CODE");
  expect(line.querySelector("a, input, ul, li, p")).toBeNull();
  expect(line.textContent).toContain("a marathon");
  expect(line.textContent).toContain("and rest");
});
