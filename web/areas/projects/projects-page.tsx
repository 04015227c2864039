import { NotFoundPage } from "@/core/not-found-page";

/** Placeholder until the screen is built. */
export function ProjectsPage() {
  return <NotFoundPage embedded />;
}
