import { useQuery } from "@tanstack/react-query";
import { useMemo } from "react";
import { rolesQueries, type Role } from "@/areas/roles";
import { tagsQueries, type Tag } from "@/areas/tags";
import { projectsOfRoles, type ScopeProject } from "@/planning/scope-picker";

export interface NoteLookups {
  roles: readonly Role[];
  projects: readonly ScopeProject[];
  tags: readonly Tag[];
  roleById: ReadonlyMap<string, Role>;
  projectById: ReadonlyMap<string, ScopeProject>;
  tagById: ReadonlyMap<string, Tag>;
  pending: boolean;
}

/** The roles, projects and tags that notes show by name. */
export function useNoteLookups(): NoteLookups {
  const roles = useQuery(rolesQueries.all());
  const tags = useQuery(tagsQueries.all());
  return useMemo(() => {
    const roleList = roles.data ?? [];
    const projects = projectsOfRoles(roleList);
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
  }, [roles.data, roles.isPending, tags.data]);
}
