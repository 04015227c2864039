import { CirclePause } from "lucide-react";
import { cn } from "@/ui/cn";
import type { Project } from "./api";

export interface ProjectStatusLabelProps {
  project: Pick<Project, "name" | "isPaused" | "completedAt">;
  /** The size of the paused mark (default 0.875rem). */
  markSize?: string;
  className?: string;
  /** Classes of the name alone (a line clamp, say), which leave the paused mark before it. */
  nameClassName?: string;
}

/** A project's name: struck through and muted when completed, muted after a paused mark when paused. */
export function ProjectStatusLabel({ project, markSize = "0.875rem", className, nameClassName }: ProjectStatusLabelProps) {
  if (project.completedAt) {
    return <span className={cn("text-muted-foreground line-through", className, nameClassName)}>{project.name}</span>;
  }
  if (project.isPaused) {
    return (
      <span className={cn("inline-flex min-w-0 items-center gap-1.5 text-muted-foreground", className)}>
        <CirclePause className="shrink-0" style={{ width: markSize, height: markSize }} aria-hidden="true" />
        <span className={cn("min-w-0", nameClassName)}>{project.name}</span>
      </span>
    );
  }
  return <span className={cn(className, nameClassName)}>{project.name}</span>;
}
