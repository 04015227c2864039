import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { applyTheme, ThemeProvider, useTheme } from "./theme";

function themeColor() {
  return document.querySelector<HTMLMetaElement>('meta[name="theme-color"]')?.content;
}

function Switcher() {
  const { theme, setTheme } = useTheme();
  return (
    <button onClick={() => setTheme(theme === "dark" ? "light" : "dark")} aria-pressed={theme === "dark"}>
      Dark
    </button>
  );
}

function renderSwitcher() {
  render(
    <ThemeProvider>
      <Switcher />
    </ThemeProvider>,
  );
  return screen.getByRole("button", { name: "Dark" });
}

beforeEach(() => {
  // The entry page starts light.
  const meta = document.createElement("meta");
  meta.name = "theme-color";
  meta.content = "#ffffff";
  document.head.appendChild(meta);
});

afterEach(() => {
  vi.unstubAllGlobals();
  document.head.querySelectorAll('meta[name="theme-color"]').forEach((m) => m.remove());
  document.documentElement.classList.remove("dark");
});

describe("theme", () => {
  it("starts light without a stored choice, whatever the system prefers", () => {
    vi.stubGlobal("matchMedia", (query: string) => ({ matches: query.includes("dark"), media: query }));
    const button = renderSwitcher();
    expect(button).toHaveAttribute("aria-pressed", "false");
    expect(document.documentElement).not.toHaveClass("dark");
    expect(themeColor()).toBe("#ffffff");
  });

  it("switches to dark and back at once, and remembers each choice", async () => {
    const button = renderSwitcher();

    await userEvent.click(button);
    expect(document.documentElement).toHaveClass("dark");
    expect(themeColor()).toBe("#0a0a0a");
    expect(localStorage.getItem("theme")).toBe("dark");

    await userEvent.click(button);
    expect(document.documentElement).not.toHaveClass("dark");
    expect(themeColor()).toBe("#ffffff");
    expect(localStorage.getItem("theme")).toBe("light");
  });

  it("applies a stored dark theme on start", () => {
    localStorage.setItem("theme", "dark");
    renderSwitcher();
    expect(document.documentElement).toHaveClass("dark");
    expect(themeColor()).toBe("#0a0a0a");
  });

  it("ignores an unknown stored value until the next choice overwrites it", async () => {
    localStorage.setItem("theme", "solarized");
    const button = renderSwitcher();
    expect(document.documentElement).not.toHaveClass("dark");
    await userEvent.click(button);
    expect(localStorage.getItem("theme")).toBe("dark");
  });

  it("keeps the choice for the page's life when storage refuses writes", async () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("quota", "QuotaExceededError");
    });
    await userEvent.click(renderSwitcher());
    expect(document.documentElement).toHaveClass("dark");
    expect(themeColor()).toBe("#0a0a0a");
  });

  it("adds the theme-color tag when the page has none", () => {
    document.head.querySelectorAll('meta[name="theme-color"]').forEach((m) => m.remove());
    applyTheme("dark");
    expect(themeColor()).toBe("#0a0a0a");
    expect(document.head.querySelectorAll('meta[name="theme-color"]')).toHaveLength(1);
  });
});
