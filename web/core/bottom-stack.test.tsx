import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState, type ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { AlertDialog, AlertDialogContent, AlertDialogDescription, AlertDialogTitle } from "@/ui/alert-dialog";
import { Button } from "@/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogTitle } from "@/ui/dialog";
import { Popover, PopoverContent, PopoverTrigger } from "@/ui/popover";
import { Sheet, SheetContent, SheetDescription, SheetTitle } from "@/ui/sheet";
import { BottomStack } from "./bottom-stack";
import { I18nProvider } from "./i18n";
import { createQueryClient } from "./query-client";
import { RequestFailureToast } from "./request-failure-toast";

let client: QueryClient;

beforeEach(() => {
  client = createQueryClient();
  client.mount();
});

afterEach(() => {
  client.unmount();
  client.clear();
});

const modals: [string, () => ReactNode][] = [
  [
    "a dialog",
    () => (
      <Dialog open>
        <DialogContent closeLabel="Close">
          <DialogTitle>Editor</DialogTitle>
          <DialogDescription>Task</DialogDescription>
        </DialogContent>
      </Dialog>
    ),
  ],
  [
    "a dialog over another dialog",
    () => (
      <Dialog open>
        <DialogContent closeLabel="Close">
          <DialogTitle>Editor</DialogTitle>
          <DialogDescription>Task</DialogDescription>
          <Dialog open>
            <DialogContent closeLabel="Close">
              <DialogTitle>Repeat</DialogTitle>
              <DialogDescription>Rule</DialogDescription>
            </DialogContent>
          </Dialog>
        </DialogContent>
      </Dialog>
    ),
  ],
  [
    "an alert dialog",
    () => (
      <AlertDialog open>
        <AlertDialogContent>
          <AlertDialogTitle>Delete?</AlertDialogTitle>
          <AlertDialogDescription>For good.</AlertDialogDescription>
        </AlertDialogContent>
      </AlertDialog>
    ),
  ],
  [
    "a sheet",
    () => (
      <Sheet open>
        <SheetContent closeLabel="Close">
          <SheetTitle>Menu</SheetTitle>
          <SheetDescription>Pages</SheetDescription>
        </SheetContent>
      </Sheet>
    ),
  ],
];

describe("a failure while a modal dialog is open", () => {
  it.each(modals)("is announced and reachable over %s", async (_name, modal) => {
    render(
      <I18nProvider initialLocale="en">
        <QueryClientProvider client={client}>
          <Button>Behind</Button>
          {modal()}
          <BottomStack>
            <RequestFailureToast />
          </BottomStack>
        </QueryClientProvider>
      </I18nProvider>,
    );
    // The modal hides the page behind it from assistive technology.
    expect(screen.queryByRole("button", { name: "Behind" })).toBeNull();

    await act(() =>
      client
        .getMutationCache()
        .build(client, { mutationFn: () => Promise.reject(new Error("Failed to update task")) })
        .execute(undefined)
        .catch(() => undefined),
    );

    const toast = await screen.findByRole("alert");
    expect(toast).toHaveTextContent("Could not save");
    expect(within(toast).getByRole("button", { name: "Retry" })).toBeInTheDocument();
    expect(within(toast).getByRole("button", { name: "Close" })).toBeInTheDocument();
  });
});

/** Each layer starts open, shows "Inside" while it stays open and reports closing through `onOpenChange`. */
const layers: [string, (open: boolean, onOpenChange: (open: boolean) => void) => ReactNode][] = [
  [
    "a dialog",
    (open, onOpenChange) => (
      <Dialog open={open} onOpenChange={onOpenChange}>
        <DialogContent closeLabel="Close">
          <DialogTitle>Editor</DialogTitle>
          <DialogDescription>Inside</DialogDescription>
        </DialogContent>
      </Dialog>
    ),
  ],
  [
    "a sheet",
    (open, onOpenChange) => (
      <Sheet open={open} onOpenChange={onOpenChange}>
        <SheetContent closeLabel="Close">
          <SheetTitle>Menu</SheetTitle>
          <SheetDescription>Inside</SheetDescription>
        </SheetContent>
      </Sheet>
    ),
  ],
  [
    "a popover",
    (open, onOpenChange) => (
      <Popover open={open} onOpenChange={onOpenChange}>
        <PopoverTrigger>Open</PopoverTrigger>
        <PopoverContent>Inside</PopoverContent>
      </Popover>
    ),
  ],
];

function Layer({ render: draw }: { render: (typeof layers)[number][1] }) {
  const [open, setOpen] = useState(true);
  return <>{draw(open, setOpen)}</>;
}

describe("the toast's buttons under an open layer", () => {
  it.each(layers)("leave %s open, while a click elsewhere still closes it", async (_name, draw) => {
    // jsdom has no style sheet, so the stack's own pointer-events rule is not seen under a modal layer.
    const user = userEvent.setup({ pointerEventsCheck: 0 });
    render(
      <I18nProvider initialLocale="en">
        <QueryClientProvider client={client}>
          <Button>Behind</Button>
          <Layer render={draw} />
          <BottomStack>
            <RequestFailureToast />
          </BottomStack>
        </QueryClientProvider>
      </I18nProvider>,
    );
    const failOnce = () =>
      act(() =>
        client
          .getMutationCache()
          .build(client, { mutationFn: () => Promise.reject(new Error("Failed to update task")) })
          .execute(undefined)
          .catch(() => undefined),
      );

    await failOnce();
    await user.click(await screen.findByRole("button", { name: "Retry" }));
    expect(screen.getByText("Inside")).toBeInTheDocument();

    await failOnce();
    await user.click(within(await screen.findByRole("alert")).getByRole("button", { name: "Close" }));
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByText("Inside")).toBeInTheDocument();

    await user.click(screen.getByText("Behind"));
    expect(screen.queryByText("Inside")).toBeNull();
  });
});
