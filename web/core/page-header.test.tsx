import { act, render, screen } from "@testing-library/react";
import { Suspense, lazy, useState, type ComponentType } from "react";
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

  it("empties both as soon as the screen is hidden while the next one's code is still loading", async () => {
    let load!: (module: { default: ComponentType }) => void;
    const Next = lazy(() => new Promise<{ default: ComponentType }>((resolve) => (load = resolve)));
    let go!: () => void;
    function Content() {
      const [next, setNext] = useState(false);
      go = () => setNext(true);
      return <Suspense fallback={<p>Loading</p>}>{next ? <Next /> : <Screen title="Roles" />}</Suspense>;
    }
    render(
      <PageHeaderProvider>
        <Header />
        <Content />
      </PageHeaderProvider>,
    );
    expect(screen.getByRole("banner")).toHaveTextContent("Week 12");
    act(() => go());
    expect(screen.getByText("Loading")).toBeInTheDocument();
    expect(screen.getByRole("banner")).toBeEmptyDOMElement();
    expect(document.title).toBe("Orbela");
    await act(async () => load({ default: () => <p>Next screen</p> }));
    expect(screen.getByText("Next screen")).toBeInTheDocument();
  });
});
