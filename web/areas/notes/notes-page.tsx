import { NotFoundPage } from "@/core/not-found-page";

/** Placeholder until the screen is built. */
export function NotesPage() {
  return <NotFoundPage embedded />;
}
