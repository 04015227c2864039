// Projects: the record with its status rule and order, its cache key and writes, and the name label other
// screens show. The projects screen and the project page are loaded by the route table straight from
// their own modules.

export {
  ProjectFailure,
  cachedProject,
  fetchProjects,
  normalizeProject,
  projectKeys,
  projectMutations,
  projectStatus,
  projectsQueries,
  sortProjects,
  statusRank,
  useCreateProject,
  useDeleteProject,
  useReorderProjects,
  useUpdateProject,
  type Project,
  type ProjectFields,
  type ProjectStatus,
} from "./api";
export { projectDateText } from "./project-dates";
export { ProjectStatusLabel, type ProjectStatusLabelProps } from "./project-status-label";
