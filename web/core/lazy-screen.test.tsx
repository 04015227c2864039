import type { AsyncRouteComponent } from "@tanstack/react-router";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { Component, Suspense, type ReactNode } from "react";
import { describe, expect, it, vi } from "vitest";
import { I18nProvider } from "./i18n";
import { createLazyScreen } from "./lazy-screen";

class Boundary extends Component<{ children: ReactNode }, { error: Error | null }> {
  state = { error: null as Error | null };
  static getDerivedStateFromError(error: Error) {
    return { error };
  }
  render() {
    return this.state.error ? <p role="alert">{this.state.error.message}</p> : this.props.children;
  }
}

function Tasks({ title }: { title: string }) {
  return <h1>{title}</h1>;
}

/** A page whose site answers or not, with a reload that only counts. */
function page(siteAnswers: boolean) {
  return { reload: vi.fn(), siteAnswers: vi.fn(async () => siteAnswers) };
}

const fetchFailed = (): Promise<{ Tasks: typeof Tasks }> => Promise.reject(new TypeError("Failed to fetch dynamically imported module: /assets/tasks-page-1a2b.js"));

async function show(Screen: AsyncRouteComponent<{ title: string }>) {
  await Screen.preload?.();
  render(
    <I18nProvider initialLocale="en">
      <Boundary>
        <Suspense fallback={<p>loading</p>}>
          <Screen title="Tasks" />
        </Suspense>
      </Boundary>
    </I18nProvider>,
  );
}

describe("lazily loaded screens", () => {
  it("render the module's component, loading it once", async () => {
    const importer = vi.fn(async () => ({ Tasks }));
    const Screen = createLazyScreen(page(true))(importer, "Tasks");
    await show(Screen);
    expect(await screen.findByRole("heading", { name: "Tasks" })).toBeInTheDocument();
    await Screen.preload?.();
    expect(importer).toHaveBeenCalledTimes(1);
  });

  it("without a connection, say so in place and never reload; Retry and the next visit try again", async () => {
    const offline = page(false);
    const importer = vi.fn<() => Promise<{ Tasks: typeof Tasks }>>(fetchFailed);
    const Screen = createLazyScreen(offline)(importer, "Tasks");
    await show(Screen);
    expect(await screen.findByText("This screen could not be loaded")).toBeInTheDocument();
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
    expect(offline.reload).not.toHaveBeenCalled();
    expect(sessionStorage.length).toBe(0);

    await userEvent.click(screen.getByRole("button", { name: "Retry" }));
    expect(importer).toHaveBeenCalledTimes(2);
    expect(await screen.findByText("This screen could not be loaded")).toBeInTheDocument();

    importer.mockImplementation(async () => ({ Tasks }));
    await userEvent.click(screen.getByRole("button", { name: "Retry" }));
    expect(await screen.findByRole("heading", { name: "Tasks" })).toBeInTheDocument();
    expect(offline.reload).not.toHaveBeenCalled();
  });

  it("when the site answers, the file is gone: reload once for that error, then show it", async () => {
    const online = page(true);
    const Screen = createLazyScreen(online)(fetchFailed, "Tasks");
    await show(Screen);
    expect(online.reload).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();

    // The page came back (same browser session) and the file is still missing.
    const again = createLazyScreen(online)(fetchFailed, "Tasks");
    await show(again);
    expect(await screen.findByRole("alert")).toHaveTextContent("Failed to fetch dynamically imported module");
    expect(online.reload).toHaveBeenCalledTimes(1);
  });
});
