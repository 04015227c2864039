import { screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { resetConnectionStateForTests } from "@/core/api";
import { setOnline } from "@/core/online";
import { setupMockServer } from "@/test/msw";
import { Stage } from "./api";
import { anAmbition, fakeAmbitionsService } from "./goals-fixtures";
import { headerBar, openScreen } from "./screen-harness";

setupMockServer();

afterEach(() => {
  resetConnectionStateForTests();
  setOnline(true);
});

const section = (name: string) => screen.getByRole("region", { name });

describe("goals screen", { timeout: 20_000 }, () => {
  it("lists open goals with role and deadline, counts the archive, and lists dreams newest first", async () => {
    fakeAmbitionsService([
      anAmbition("g1", { title: "Run 10k", lifeRoleId: "r1", deadline: "2020-03-01", outcome: "Feel **strong**\n\n- [x] [fit](https://example.org)" }),
      anAmbition("g2", { title: "", createdAt: "2025-02-01T00:00:00Z" }),
      anAmbition("c1", { title: "Ship it", stage: Stage.completed, completedAt: "2020-05-01T10:00:00Z" }),
      anAmbition("c2", { title: "Learn harp", stage: Stage.released }),
      anAmbition("d1", { title: "Old dream", stage: Stage.dream, createdAt: "2024-01-01T00:00:00Z" }),
      anAmbition("d2", { title: "See Japan", stage: Stage.dream, lifeRoleId: "r2", createdAt: "2025-01-01T00:00:00Z" }),
    ]);
    const { user } = await openScreen("/goals");
    expect(within(headerBar()).getByRole("heading", { name: "Goals & dreams" })).toBeInTheDocument();
    const goals = await screen.findByRole("region", { name: "Goals" });
    const cards = within(goals).getAllByRole("button", { expanded: false });
    // The WOOP line is written by the Markdown reader, which arrives when the first card shows it.
    await within(cards[0]).findByText("strong");
    expect(cards.map((c) => c.textContent?.replace(/\s+/g, " ").trim())).toEqual(["Run 10kHealth·Mar 1, 2020Feel strong fit", "What do you commit to?"]);
    // The answer's Markdown shows on the card; its line in the card's head holds nothing to click or tick.
    expect(within(cards[0]).getByText("strong").tagName).toBe("STRONG");
    expect(within(cards[0]).queryByRole("link")).toBeNull();
    expect(within(cards[0]).queryByRole("checkbox")).toBeNull();
    expect(within(cards[0]).getByText("Mar 1, 2020")).toHaveClass("text-destructive");

    // One card open at a time; the open card shows the prompts of the empty answers.
    await user.click(cards[0]);
    expect(within(goals).getByText("If the obstacle shows up, then I will…")).toBeInTheDocument();
    expect(within(goals).getByRole("link", { name: "fit" })).toHaveAttribute("href", "https://example.org");
    await user.click(cards[1]);
    expect(cards[0]).toHaveAttribute("aria-expanded", "false");
    expect(cards[1]).toHaveAttribute("aria-expanded", "true");

    const archive = within(goals).getByText("Archive").closest("summary") as HTMLElement;
    expect(archive).toHaveTextContent("Archive2");
    const dreams = section("Dreams");
    expect(within(dreams).getAllByRole("button").map((b) => b.textContent)).toEqual(["See Japan", "Old dream"]);
  });

  it("a new goal is created from the Add menu and its dialog opens; a refused create keeps the dialog and its text", async () => {
    const service = fakeAmbitionsService([]);
    const { user, router } = await openScreen("/goals");
    await screen.findByText("No goals yet. A goal is born from a dream — or add one yourself.");
    service.refuse("POST");
    await user.click(within(headerBar()).getByRole("button", { name: "Add" }));
    await user.click(screen.getByRole("menuitem", { name: "New goal" }));
    const dialog = screen.getByRole("dialog", { name: "New goal" });
    const field = within(dialog).getByRole("textbox", { name: "What do you commit to?" });
    expect(within(dialog).getByRole("button", { name: "Add" })).toBeDisabled();
    await user.type(field, "  Run a marathon {Enter}");
    expect(await screen.findByTitle("Failed to create ambition")).toHaveTextContent("Could not save");
    expect(screen.getByRole("dialog", { name: "New goal" })).toBeInTheDocument();
    expect(field).toHaveValue("  Run a marathon ");

    service.allow("POST");
    await user.click(within(dialog).getByRole("button", { name: "Add" }));
    await screen.findByRole("dialog", { name: "Run a marathon" });
    expect(router.state.location.search).toEqual({ goal: "new-1" });
    expect(service.writes().at(-1)?.body).toMatchObject({ title: "Run a marathon", stage: Stage.active });
  });

  it("completing from the dialog's menu moves the goal to the archive; reopening brings it back", async () => {
    const service = fakeAmbitionsService([anAmbition("g1", { title: "Run 10k" })]);
    const { user } = await openScreen("/goals?goal=g1");
    const dialog = await screen.findByRole("dialog", { name: "Run 10k" });
    await user.click(within(dialog).getByRole("button", { name: "More" }));
    expect(screen.getAllByRole("menuitem").map((item) => item.textContent)).toEqual(["Complete", "Let go", "Back to dreams", "Delete"]);
    await user.click(screen.getByRole("menuitem", { name: "Complete" }));
    await waitFor(() => expect(service.state.ambitions[0].stage).toBe(Stage.completed));
    await user.click(within(screen.getByRole("dialog", { name: "Run 10k" })).getByRole("button", { name: "More" }));
    expect(screen.getAllByRole("menuitem").map((item) => item.textContent)).toEqual(["Reopen", "Delete"]);
    await user.click(screen.getByRole("menuitem", { name: "Reopen" }));
    await waitFor(() => expect(service.state.ambitions[0].stage).toBe(Stage.active));
    expect(service.writes().map((w) => (w.body as { stage: number }).stage)).toEqual([Stage.completed, Stage.active]);
  });

  it("a refused stage change puts the goal back and shows the failure toast", async () => {
    const service = fakeAmbitionsService([anAmbition("g1", { title: "Run 10k" })]);
    service.refuse("PUT");
    const { user } = await openScreen("/goals?goal=g1");
    const dialog = await screen.findByRole("dialog", { name: "Run 10k" });
    await user.click(within(dialog).getByRole("button", { name: "More" }));
    await user.click(screen.getByRole("menuitem", { name: "Let go" }));
    expect(await screen.findByTitle("Failed to update ambition")).toHaveTextContent("Could not save");
    await user.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("dialog")).not.toBeInTheDocument());
    expect(within(section("Goals")).getByRole("button", { name: /Run 10k/ })).toBeInTheDocument();
    expect(within(section("Goals")).queryByText("Archive")).toBeNull();
  });

  it("a dream becomes a goal; an unknown goal in the address opens nothing; an empty title starts in its field", async () => {
    const service = fakeAmbitionsService([
      anAmbition("d1", { title: "See Japan", stage: Stage.dream }),
      anAmbition("g0", { title: "" }),
    ]);
    const { user, router } = await openScreen("/goals?goal=nothing");
    await screen.findByRole("region", { name: "Dreams" });
    expect(screen.queryByRole("dialog")).toBeNull();

    await user.click(within(section("Dreams")).getByRole("button", { name: "See Japan" }));
    const dialog = await screen.findByRole("dialog", { name: "See Japan" });
    expect(within(dialog).queryByLabelText("Deadline")).toBeNull();
    await user.click(within(dialog).getByRole("button", { name: "Make it a goal" }));
    await within(screen.getByRole("dialog", { name: "See Japan" })).findByLabelText("Deadline");
    await waitFor(() => expect(service.state.ambitions[0].stage).toBe(Stage.active));

    await router.navigate({ to: "/goals", search: { goal: "g0" } });
    const untitled = await screen.findByRole("dialog", { name: "What do you commit to?" });
    expect(within(untitled).getByRole("textbox", { name: "What do you commit to?" })).toHaveFocus();
  });
});
