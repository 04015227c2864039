import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { RoleBadge } from "./role-badge";
import { RoleBadgeStack } from "./role-badge-stack";
import { roleTint } from "./role-colors";
import { ROLE_ICON_NAMES } from "./role-icons";

const glyphOf = (badge: HTMLElement) => badge.querySelector("svg")?.getAttribute("class") ?? "";

describe("RoleBadge", () => {
  it.each([
    ["house", "lucide-house"],
    ["graduation-cap", "lucide-graduation-cap"],
    ["no-such-icon", "lucide-star"],
    ["", "lucide-star"],
    ["constructor", "lucide-star"],
  ])("the icon name %j draws %s", (iconName, glyph) => {
    render(<RoleBadge iconName={iconName} color="#fecaca" label="Family" />);
    expect(glyphOf(screen.getByRole("img", { name: "Family" }))).toContain(glyph);
  });

  it("draws its own ball for the one icon the icon set lacks", () => {
    render(<RoleBadge iconName="dribbble" color="#fecaca" label="Sport" />);
    expect(glyphOf(screen.getByRole("img", { name: "Sport" }))).toContain("lucide-ball");
  });

  it("every icon of the table has a glyph of its own", () => {
    const { container } = render(
      <>
        {ROLE_ICON_NAMES.map((name) => (
          <RoleBadge key={name} iconName={name} color="#fecaca" />
        ))}
      </>,
    );
    const glyphs = [...container.querySelectorAll("svg")].map((svg) => svg.innerHTML);
    expect(ROLE_ICON_NAMES).toHaveLength(23);
    expect(new Set(glyphs).size).toBe(23);
  });

  it.each([
    ["#fecaca", "#fecaca"],
    ["", "#cbd5e1"],
    [null, "#cbd5e1"],
  ])("the colour %j is drawn as %s, tinted and inked", (color, shown) => {
    render(<RoleBadge iconName="star" color={color} label="Role" />);
    const badge = screen.getByRole("img", { name: "Role" });
    expect(badge.style.backgroundColor).toBe(roleTint(shown, 0.3));
    expect(badge.style.color).toContain("oklch(from");
  });

  it("without a label it is hidden from assistive technology", () => {
    const { container } = render(<RoleBadge iconName="star" color="#fecaca" />);
    expect(screen.queryByRole("img")).toBeNull();
    expect(container.firstElementChild).toHaveAttribute("aria-hidden", "true");
  });
});

describe("roleTint", () => {
  it.each([
    [undefined, "25%"],
    [0.3, "30%"],
    [0.125, "13%"],
    [1, "100%"],
  ])("a tint at share %s mixes the colour in at %s of the page background", (share, percent) => {
    expect(roleTint("#bfdbfe", share)).toBe(`color-mix(in srgb, #bfdbfe ${percent}, var(--background))`);
  });
});

describe("RoleBadgeStack", () => {
  const roles = [
    { id: "a", name: "Family", iconName: "house", color: "#fecaca" },
    { id: "b", name: "Work", iconName: "briefcase", color: "#bfdbfe" },
  ];

  it("names every role and lists them, badge and name, in a tooltip on hover", async () => {
    const user = userEvent.setup();
    render(<RoleBadgeStack roles={roles} />);
    const stack = screen.getByRole("img", { name: "Family, Work" });
    expect(stack.querySelectorAll("[data-slot=role-badge]")).toHaveLength(2);
    await user.hover(stack);
    const tooltip = await screen.findByRole("tooltip");
    expect(tooltip).toHaveTextContent("FamilyWork");
  });

  it.each([
    [false, "md", "size-7"],
    [true, "md", "size-3"],
  ])("compact %s with size %s draws badges of class %s", (compact, size, circle) => {
    render(<RoleBadgeStack roles={roles} size={size as "md"} compact={compact} />);
    const badges = screen.getByRole("img").querySelectorAll("[data-slot=role-badge]");
    badges.forEach((badge) => expect(badge).toHaveClass(circle));
  });

  it("draws nothing without roles", () => {
    const { container } = render(<RoleBadgeStack roles={[]} />);
    expect(container).toBeEmptyDOMElement();
  });
});
