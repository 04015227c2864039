import { RouterProvider, createMemoryHistory } from "@tanstack/react-router";
import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterEach, describe, expect, it, vi } from "vitest";
import { resetConnectionStateForTests } from "@/core/api";
import { API_BASE_URL } from "@/core/config";
import { setOnline } from "@/core/online";
import { createQueryClient } from "@/core/query-client";
import { createAppRouter } from "@/core/router";
import { server, setupMockServer, tokenExpiringIn } from "@/test/msw";
import { LOCKED_TIP_MS } from "./roles-step";

setupMockServer();

afterEach(() => {
  vi.useRealTimers();
  resetConnectionStateForTests();
  setOnline(true);
});

/** Answers the set-up request with `status`, noting every body sent. */
function onboardingService(status = 200) {
  const bodies: unknown[] = [];
  let answer = status;
  server.use(
    http.post(`${API_BASE_URL}/onboarding`, async ({ request }) => {
      bodies.push(await request.json());
      return answer === 200 ? HttpResponse.json({ onboardedAt: "2026-01-01T00:00:00Z", roleIds: [], taskIds: [], tagIds: [], ambitionIds: [] }) : new HttpResponse(null, { status: answer });
    }),
    http.get(`${API_BASE_URL}/*`, () => HttpResponse.json([])),
  );
  return { bodies, answer: (next: number) => (answer = next) };
}

async function openFirstRun(user = userEvent.setup()) {
  localStorage.setItem("auth_token", tokenExpiringIn(3600));
  localStorage.setItem("auth_refresh_token", "refresh");
  localStorage.setItem("auth_username", "ada@example.com");
  localStorage.setItem("auth_onboarded", "0");
  localStorage.setItem("locale", "en");
  const router = createAppRouter({ queryClient: createQueryClient(), restored: Promise.resolve() }, createMemoryHistory({ initialEntries: ["/onboarding"] }));
  render(<RouterProvider router={router} />);
  await screen.findByRole("heading", { name: "A few words about yourself" }, { timeout: 10_000 });
  return { router, user };
}

const heading = () => screen.getByRole("heading", { level: 1 });
const press = (user: ReturnType<typeof userEvent.setup>, name: string | RegExp) => user.click(screen.getByRole("button", { name }));

describe("first run", { timeout: 20_000 }, () => {
  it("keeps every entry while moving between the steps and sends them in one request, landing on the tasks", async () => {
    const service = onboardingService();
    const { user, router } = await openFirstRun();
    expect(screen.getByText("1 / 5")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Back" })).toBeDisabled();

    await press(user, "Woman");
    await user.type(screen.getByRole("textbox", { name: "Year of birth" }), "19x90");
    expect(screen.getByRole("textbox", { name: "Year of birth" })).toHaveValue("1990");
    await press(user, "Next");

    expect(heading()).toHaveTextContent("Life roles");
    // Aged 36 (or more), no student; a woman is offered the mother and not the father.
    expect(screen.queryByRole("button", { name: /Student/ })).toBeNull();
    expect(screen.queryByRole("button", { name: /Father/ })).toBeNull();
    await press(user, /Mother/);
    await press(user, /Home/);
    await user.type(screen.getByRole("textbox", { name: "A role of your own" }), "  Runner {Enter}");
    expect(screen.getByRole("textbox", { name: "A role of your own" })).toHaveValue("");
    await press(user, "Next");

    await user.type(screen.getByRole("textbox", { name: "Dream 1" }), "See Japan");
    await press(user, "Add");
    await user.type(screen.getByRole("textbox", { name: "Dream 2" }), "   ");
    await press(user, "Next");

    expect(heading()).toHaveTextContent("The big rocks of the week");
    await user.type(screen.getByRole("textbox", { name: "Task for Work" }), "Ship the report");
    await user.type(screen.getByRole("textbox", { name: "Task for Runner" }), "5k");
    // Back and forth keeps what was typed.
    await press(user, "Back");
    await press(user, "Back");
    expect(screen.getByRole("button", { name: /Mother/ })).toHaveAttribute("aria-pressed", "true");
    expect(screen.getByRole("button", { name: /Home/ })).toHaveAttribute("aria-pressed", "false");
    await press(user, "Next");
    expect(screen.getByRole("textbox", { name: "Dream 1" })).toHaveValue("See Japan");
    await press(user, "Next");
    expect(screen.getByRole("textbox", { name: "Task for Work" })).toHaveValue("Ship the report");
    await press(user, "Next");

    const habit = screen.getByRole("group", { name: "Habit 1" });
    await user.type(within(habit).getByRole("textbox"), "Gym");
    for (let i = 0; i < 5; i++) await user.click(within(habit).getByRole("button", { name: "More times a week" }));
    expect(within(habit).getByRole("button", { name: "More times a week" })).toBeDisabled();
    expect(within(habit).getByRole("status")).toHaveTextContent("7");
    await press(user, "Add");
    await press(user, "Finish");

    await waitFor(() => expect(router.state.location.pathname).toBe("/tasks"));
    expect(localStorage.getItem("auth_onboarded")).toBe("1");
    expect(service.bodies).toEqual([
      {
        profile: { gender: 1, birthYear: 1990, locale: "en" },
        roles: [
          { name: "Work", iconName: "briefcase", color: "#bfdbfe", task: "Ship the report" },
          { name: "Me", iconName: "user", color: "#ddd6fe" },
          { name: "Mother", iconName: "baby", color: "#fecaca" },
          { name: "Runner", iconName: "star", color: "#cbd5e1", task: "5k" },
        ],
        tags: [],
        habits: [{ text: "Gym", timesPerWeek: 7 }],
        dreams: ["See Japan"],
        weeklyReview: { text: "Review the week", days: 64, timeOfDay: "18:00" },
      },
    ]);
  });

  it("the language pills switch the interface at once, and the roles are sent in that language", async () => {
    const service = onboardingService();
    const { user } = await openFirstRun();
    await press(user, "Русский");
    expect(heading()).toHaveTextContent("Несколько слов о себе");
    expect(screen.getByRole("button", { name: "Русский" })).toHaveAttribute("aria-pressed", "true");
    for (let i = 0; i < 4; i++) await press(user, "Далее");
    await press(user, "Готово");
    await waitFor(() => expect(service.bodies).toHaveLength(1));
    expect(service.bodies[0]).toMatchObject({
      profile: { locale: "ru" },
      roles: [{ name: "Работа" }, { name: "Дом" }, { name: "Я" }],
      weeklyReview: { text: "Подвести итоги недели" },
    });
  });

  it("a refused request keeps the step and the entries, shows the error, and Finish sends the same body again", async () => {
    const service = onboardingService(500);
    const { user, router } = await openFirstRun();
    for (let i = 0; i < 4; i++) await press(user, "Next");
    await user.type(screen.getByRole("textbox", { name: "Habit 1" }), "Read");
    await press(user, "Finish");
    expect(await screen.findByRole("alert")).toHaveTextContent("Could not finish the setup");
    expect(heading()).toHaveTextContent("Goal tracker");
    expect(screen.getByRole("textbox", { name: "Habit 1" })).toHaveValue("Read");
    service.answer(200);
    await press(user, "Finish");
    await waitFor(() => expect(router.state.location.pathname).toBe("/tasks"));
    expect(service.bodies).toHaveLength(2);
    expect(service.bodies[1]).toEqual(service.bodies[0]);
  });

  it("the locked role stays selected and explains itself for a few seconds", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    onboardingService();
    const { user } = await openFirstRun(userEvent.setup({ advanceTimers: vi.advanceTimersByTime }));
    await press(user, "Next");
    const me = screen.getByRole("button", { name: /^Me/ });
    await user.click(me);
    expect(me).toHaveAttribute("aria-pressed", "true");
    expect(screen.getByRole("tooltip")).toHaveTextContent("This one stays");
    await act(() => vi.advanceTimersByTimeAsync(LOCKED_TIP_MS));
    expect(screen.queryByRole("tooltip")).toBeNull();
  });
});
