import { NotFoundPage } from "@/core/not-found-page";

/** Placeholder until the screen is built. */
export function TagPage() {
  return <NotFoundPage embedded />;
}
