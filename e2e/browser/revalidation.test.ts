import type { Response } from "playwright-core";
import { describe, expect, it } from "vitest";
import { apiJson } from "./support/api";
import { useBrowserSession } from "./support/browser-session";
import { dateKey, mondayOf } from "./support/dates";

const { page, service, openAsNewAccount } = useBrowserSession();

const TODAY = dateKey(new Date());
const WEEK = dateKey(mondayOf(new Date()));

/** The answers of the week's calendar as the page receives them, in order. */
function calendarAnswers(): Response[] {
  const answers: Response[] = [];
  page().on("response", (response) => {
    if (new URL(response.url()).pathname === `/api/weeks/${WEEK}/calendar`) answers.push(response);
  });
  return answers;
}

describe("revalidation through the browser's HTTP cache", () => {
  it("the week read again with nothing changed sends the validator and shows the same data from the kept answer", async () => {
    const answers = calendarAnswers();
    await openAsNewAccount("/week", {
      prefix: "revalidate",
      seed: async (account) => {
        const task = await apiJson<{ id: string }>(service().api, account, `/weeks/${WEEK}/goals`, {
          method: "POST",
          clientDate: TODAY,
          body: { text: "Standup", roleIds: [] },
        });
        await apiJson(service().api, account, `/weeks/goals/${task.id}/bindings`, {
          method: "POST",
          clientDate: TODAY,
          body: { date: TODAY, time: "09:00", durationMinutes: 60 },
        });
      },
    });
    const block = page().getByRole("button", { name: /^Standup, / });
    await block.waitFor();
    await expect.poll(() => answers.length).toBeGreaterThan(0);
    const first = answers.at(-1)!;
    const tag = (await first.allHeaders())["etag"];
    expect(tag).toMatch(/^W\/"/);
    const firstBody = await first.text();

    // The page reads the week again when it comes back into view.
    const seen = answers.length;
    await page().evaluate(() => {
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
      window.dispatchEvent(new Event("visibilitychange"));
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "visible" });
      window.dispatchEvent(new Event("visibilitychange"));
    });
    await expect.poll(() => answers.length, { timeout: 15_000 }).toBeGreaterThan(seen);
    const again = answers.at(-1)!;
    await again.finished();

    // The browser asked with the validator of the kept answer, and the page got that answer's body.
    expect((await again.request().allHeaders())["if-none-match"]).toBe(tag);
    expect(await again.text()).toBe(firstBody);
    expect(again.status()).toBe(200);
    await block.waitFor();
    expect(await block.count()).toBe(1);
  });
});
