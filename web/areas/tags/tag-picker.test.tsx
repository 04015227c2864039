import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { useState } from "react";
import { beforeEach, describe, expect, it } from "vitest";
import { API_BASE_URL } from "@/core/config";
import { I18nProvider } from "@/core/i18n";
import { server, setupMockServer, tokenExpiringIn } from "@/test/msw";
import { TagKind, type Tag } from "./api";
import { TagPicker } from "./tag-picker";

setupMockServer();

beforeEach(() => {
  localStorage.setItem("auth_token", tokenExpiringIn(3600));
  localStorage.setItem("auth_refresh_token", "refresh");
});

/** A tags service; creations are recorded and answered with the next id, or refused. */
function fakeTags(tags: Tag[], { refuseCreate = false } = {}) {
  const created: unknown[] = [];
  server.use(
    http.get(`${API_BASE_URL}/tags`, () => HttpResponse.json(tags)),
    http.post(`${API_BASE_URL}/tags`, async ({ request }) => {
      const body = (await request.json()) as { name: string; kind: number };
      created.push(body);
      if (refuseCreate) return HttpResponse.json({ error: "no" }, { status: 500 });
      const tag = { id: `t${tags.length + 1}`, ...body, taskCount: 0, noteCount: 0 };
      tags.push(tag);
      return HttpResponse.json(tag, { status: 201 });
    }),
  );
  return { created };
}

function Host({ initial }: { initial: string[] }) {
  const [value, setValue] = useState(initial);
  return (
    <>
      <TagPicker value={value} onChange={setValue} />
      <output aria-label="selection">{value.join(",")}</output>
    </>
  );
}

async function openPicker(initial: string[] = []) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false }, mutations: { retry: false } } });
  render(
    <QueryClientProvider client={client}>
      <I18nProvider initialLocale="en">
        <Host initial={initial} />
      </I18nProvider>
    </QueryClientProvider>,
  );
  const user = userEvent.setup();
  await user.click(await screen.findByRole("button", { name: initial.length ? /^Tag:/ : "Add tag" }));
  const field = await screen.findByRole("textbox", { name: "Search or create..." });
  return { user, field, selection: () => screen.getByRole("status", { name: "selection" }).textContent };
}

const anna: Tag = { id: "t1", name: "Anna", kind: TagKind.person, taskCount: 1, noteCount: 0 };

describe("the tag picker", () => {
  it("Enter creates an Other tag from the trimmed text, appends it and empties the field", async () => {
    const service = fakeTags([{ ...anna }]);
    const { user, field, selection } = await openPicker(["t1"]);
    await user.type(field, "  Rome {Enter}");
    await waitFor(() => expect(selection()).toBe("t1,t2"));
    expect(service.created).toEqual([{ name: "Rome", kind: TagKind.other }]);
    expect(field).toHaveValue("");
  });

  it("offers no creation for an existing name in another case, and Enter then does nothing", async () => {
    const service = fakeTags([{ ...anna }]);
    const { user, field, selection } = await openPicker();
    await user.type(field, "ANNA{Enter}");
    expect(screen.queryByText(/«ANNA»/)).toBeNull();
    expect(screen.queryByRole("button", { name: "Place" })).toBeNull();
    // The existing tag is offered instead; a click picks it.
    await user.click(screen.getByRole("button", { name: "Anna", pressed: false }));
    expect(selection()).toBe("t1");
    expect(service.created).toEqual([]);
  });

  it("a kind button creates a tag of that kind; a refused creation keeps the text and picks nothing", async () => {
    const service = fakeTags([], { refuseCreate: true });
    const { user, field, selection } = await openPicker();
    await screen.findByText("No tags yet");
    await user.type(field, "Milan");
    await user.click(screen.getByRole("button", { name: "Place" }));
    await waitFor(() => expect(service.created).toEqual([{ name: "Milan", kind: TagKind.place }]));
    await waitFor(() => expect(screen.getByRole("button", { name: "Place" })).toBeEnabled());
    expect(field).toHaveValue("Milan");
    expect(selection()).toBe("");
  });
});
