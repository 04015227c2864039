import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { act, render, screen, within } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { AlertDialog, AlertDialogContent, AlertDialogDescription, AlertDialogTitle } from "@/ui/alert-dialog";
import { Button } from "@/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogTitle } from "@/ui/dialog";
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
        <SheetContent>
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
