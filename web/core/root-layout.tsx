import { QueryClientProvider } from "@tanstack/react-query";
import { Outlet, useRouteContext } from "@tanstack/react-router";
import { useEffect, useState } from "react";
import { AuthProvider } from "./auth";
import { BottomStack } from "./bottom-stack";
import { startSavingCache } from "./cache-persistence";
import { I18nProvider } from "./i18n";
import { RequestFailureToast } from "./request-failure-toast";
import { SessionExpiredListener } from "./session-expired-listener";
import { ThemeProvider } from "./theme";

/**
 * Draws nothing until the saved cache is restored; then keeps saving it, resumes the writes that were
 * waiting, and renders the providers around the matched screen and the bottom stack.
 */
export function RootLayout() {
  const { queryClient, restored } = useRouteContext({ from: "__root__" });
  const [ready, setReady] = useState(false);

  useEffect(() => {
    let live = true;
    let stopSaving: (() => void) | undefined;
    void restored.then(() => {
      if (!live) return;
      stopSaving = startSavingCache(queryClient);
      void queryClient.resumePausedMutations();
      setReady(true);
    });
    return () => {
      live = false;
      stopSaving?.();
    };
  }, [queryClient, restored]);

  if (!ready) return null;
  return (
    <ThemeProvider>
      <I18nProvider>
        <QueryClientProvider client={queryClient}>
          <AuthProvider>
            <SessionExpiredListener />
            <Outlet />
            <BottomStack>
              <RequestFailureToast />
            </BottomStack>
          </AuthProvider>
        </QueryClientProvider>
      </I18nProvider>
    </ThemeProvider>
  );
}
