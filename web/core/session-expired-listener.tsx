import { useRouter } from "@tanstack/react-router";
import { useEffect } from "react";
import { SESSION_EXPIRED_EVENT } from "./api";
import { useAuth } from "./auth";

/**
 * When the service refuses to renew the session: go to the sign-in screen first, so the signed-in
 * screens are gone, then sign out (which clears the cache and the stored keys).
 */
export function SessionExpiredListener() {
  const router = useRouter();
  const { logout } = useAuth();
  useEffect(() => {
    const onExpired = () => {
      void router
        .navigate({ to: "/signin" })
        .catch(() => undefined)
        .finally(logout);
    };
    window.addEventListener(SESSION_EXPIRED_EVENT, onExpired);
    return () => window.removeEventListener(SESSION_EXPIRED_EVENT, onExpired);
  }, [router, logout]);
  return null;
}
