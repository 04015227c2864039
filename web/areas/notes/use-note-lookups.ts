import { useQuery } from "@tanstack/react-query";
import { useMemo } from "react";
import { projectsQueries, sortProjects, type Project } from "@/areas/projects";
import { rolesQueries, type Role } from "@/areas/roles";
import { tagsQueries, type Tag } from "@/areas/tags";

export interface NoteLookups {
  roles: readonly Role[];
  /** In project order. */
  projects: readonly Project[];
  tags: readonly Tag[];
  roleById: ReadonlyMap<string, Role>;
  projectById: ReadonlyMap<string, Project>;
  tagById: ReadonlyMap<string, Tag>;
  pending: boolean;
}

/** The roles, projects and tags that notes show by name. */
export function useNoteLookups(): NoteLookups {
  const roles = useQuery(rolesQueries.all());
  const projectList = useQuery(projectsQueries.all());
  const tags = useQuery(tagsQueries.all());
  return useMemo(() => {
    const roleList = roles.data ?? [];
    const projects = sortProjects(projectList.data ?? []);
    const tagList = tags.data ?? [];
    return {
      roles: roleList,
      projects,
      tags: tagList,
      roleById: new Map(roleList.map((r) => [r.id, r])),
      projectById: new Map(projects.map((p) => [p.id, p])),
      tagById: new Map(tagList.map((t) => [t.id, t])),
      pending: roles.isPending,
    };
  }, [roles.data, roles.isPending, projectList.data, tags.data]);
}
