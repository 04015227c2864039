import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import type { Catalogue, Locale } from "@/i18n";

// The Italian table arrives only when the test lets it; the others are here.
const gate = vi.hoisted(() => {
  let release: () => void = () => undefined;
  const arrived = new Promise<void>((resolve) => (release = resolve));
  return { arrived, release: () => release(), italianHere: false };
});

vi.mock("@/i18n", async (importOriginal) => {
  const real = await importOriginal<typeof import("@/i18n")>();
  return {
    ...real,
    loadedCatalogue: (locale: Locale) => (locale === "it" && !gate.italianHere ? undefined : real.loadedCatalogue(locale)),
    loadCatalogue: async (locale: Locale): Promise<Catalogue> => {
      if (locale === "it" && !gate.italianHere) {
        await gate.arrived;
        gate.italianHere = true;
      }
      return real.loadCatalogue(locale);
    },
  };
});

const { I18nProvider, useT } = await import("./i18n");

function Probe() {
  const { t, setLocale } = useT();
  return (
    <div>
      <h1>{t("settings.title")}</h1>
      <button onClick={() => setLocale("it")}>Italiano</button>
    </div>
  );
}

describe("a language whose table is still on its way", () => {
  it("keeps the current texts (never the keys) until the table arrives, then switches", async () => {
    const user = userEvent.setup();
    render(
      <I18nProvider initialLocale="en">
        <Probe />
      </I18nProvider>,
    );
    await user.click(screen.getByRole("button", { name: "Italiano" }));
    expect(screen.getByRole("heading")).toHaveTextContent("Settings");
    expect(localStorage.getItem("locale")).toBe("it");
    await act(async () => gate.release());
    expect(await screen.findByRole("heading", { name: "Impostazioni" })).toBeInTheDocument();
    expect(document.documentElement.lang).toBe("it");
  });
});
