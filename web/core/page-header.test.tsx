import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { PageHeaderProvider, usePageHeader, usePageHeaderContent } from "./page-header";

function Header() {
  return <header>{usePageHeaderContent()}</header>;
}

function Screen({ title }: { title?: string }) {
  usePageHeader(<span>Week 12</span>, title);
  return null;
}

describe("usePageHeader", () => {
  it("fills the header and the document title while the screen is shown, and empties both after", () => {
    const view = render(
      <PageHeaderProvider>
        <Header />
        <Screen title="Roles" />
      </PageHeaderProvider>,
    );
    expect(screen.getByRole("banner")).toHaveTextContent("Week 12");
    expect(document.title).toBe("Roles — Orbela");
    view.rerender(
      <PageHeaderProvider>
        <Header />
      </PageHeaderProvider>,
    );
    expect(screen.getByRole("banner")).toBeEmptyDOMElement();
    expect(document.title).toBe("Orbela");
  });
});
