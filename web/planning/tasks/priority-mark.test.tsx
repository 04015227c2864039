import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { I18nProvider } from "@/core/i18n";
import { PriorityMark, type PriorityMarkProps } from "./priority-mark";
import { Priority } from "./task";

function renderMark(props: PriorityMarkProps) {
  return render(
    <I18nProvider initialLocale="en">
      <PriorityMark {...props} />
    </I18nProvider>,
  );
}

describe("PriorityMark", () => {
  it.each([
    { priority: Priority.Important, showNormal: false, drawn: true, name: "Important" },
    { priority: Priority.NotImportant, showNormal: false, drawn: true, name: "Not important" },
    { priority: Priority.Normal, showNormal: false, drawn: false, name: "Normal" },
    { priority: Priority.Normal, showNormal: true, drawn: true, name: "Normal" },
  ])("priority $priority, Normal shown: $showNormal", ({ priority, showNormal, drawn, name }) => {
    const titled = renderMark({ priority, showNormal, titled: true });
    expect(titled.container.querySelector("svg") !== null, "drawn").toBe(drawn);
    if (drawn) expect(screen.getByRole("img", { name })).toHaveTextContent(name);
    titled.unmount();

    // Untitled, beside its own label: hidden from assistive technology.
    const plain = renderMark({ priority, showNormal });
    expect(plain.container.querySelector("svg") !== null).toBe(drawn);
    expect(screen.queryByRole("img")).toBeNull();
  });
});
