import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { useState } from "react";
import { describe, expect, it } from "vitest";
import { server, setupMockServer } from "@/test/msw";
import { API_BASE_URL } from "./config";
import { FEEDBACK_MAX_LENGTH, FeedbackDialog, feedbackMessage } from "./feedback-dialog";
import { I18nProvider } from "./i18n";

setupMockServer();

describe("feedback message", () => {
  it.each([
    ["surrounding spaces go", "  slow week view \n", "slow week view"],
    ["2000 characters stay whole", "a".repeat(2000), "a".repeat(2000)],
    ["2500 characters are cut to 2000", "b".repeat(2500), "b".repeat(2000)],
    ["the cut counts after trimming", `   ${"c".repeat(2000)}d`, "c".repeat(2000)],
  ])("%s", (_case, typed, sent) => {
    expect(feedbackMessage(typed)).toBe(sent);
  });
});

function Harness() {
  const [open, setOpen] = useState(true);
  return (
    <I18nProvider initialLocale="en">
      <FeedbackDialog open={open} onOpenChange={setOpen} />
      {open ? null : <p>closed</p>}
    </I18nProvider>
  );
}

function feedbackService(status: number) {
  const bodies: unknown[] = [];
  server.use(
    http.post(`${API_BASE_URL}/feedback`, async ({ request }) => {
      bodies.push(await request.json());
      return new HttpResponse(status === 204 ? null : JSON.stringify({ error: "down" }), { status });
    }),
  );
  return bodies;
}

describe("feedback dialog", () => {
  it("sends the trimmed text, thanks, and closes by itself", async () => {
    const bodies = feedbackService(204);
    const user = userEvent.setup();
    render(<Harness />);
    const dialog = screen.getByRole("dialog", { name: "Feedback" });
    const field = within(dialog).getByRole("textbox", { name: "Feedback" });
    expect(field).toHaveFocus();
    const send = within(dialog).getByRole("button", { name: "Send" });
    await user.type(field, "   ");
    expect(send).toBeDisabled();
    await user.type(field, "More colours, please ");
    await user.click(send);
    expect(await within(dialog).findByText("Thank you — it reached me.")).toBeInTheDocument();
    expect(bodies).toEqual([{ message: "More colours, please" }]);
    expect(await screen.findByText("closed", {}, { timeout: 4000 })).toBeInTheDocument();
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("takes no more than 2000 characters from a paste", async () => {
    const bodies = feedbackService(204);
    const user = userEvent.setup();
    render(<Harness />);
    const field = screen.getByRole("textbox", { name: "Feedback" });
    await user.click(field);
    await user.paste("x".repeat(2500));
    expect(field).toHaveValue("x".repeat(FEEDBACK_MAX_LENGTH));
    await user.click(screen.getByRole("button", { name: "Send" }));
    await waitFor(() => expect(bodies).toEqual([{ message: "x".repeat(FEEDBACK_MAX_LENGTH) }]));
  });

  it("a refused message keeps the dialog and its text, says so, and may be sent again", async () => {
    const bodies = feedbackService(500);
    const user = userEvent.setup();
    render(<Harness />);
    const field = screen.getByRole("textbox", { name: "Feedback" });
    await user.type(field, "Crash on Sunday");
    await user.click(screen.getByRole("button", { name: "Send" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("Could not send. Try again in a moment.");
    expect(field).toHaveValue("Crash on Sunday");
    expect(field).toHaveAccessibleDescription("Could not send. Try again in a moment.");

    feedbackService(204);
    await user.click(screen.getByRole("button", { name: "Send" }));
    expect(await screen.findByText("Thank you — it reached me.")).toBeInTheDocument();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(bodies).toHaveLength(1);
  });
});
