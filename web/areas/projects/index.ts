// Projects: the record with its order, its queries, and the status label other
// screens show. The projects screen and the project page are loaded by the route table straight from
// their own modules.

export {
  projectsQueries,
  sortProjects,
  type Project,
} from "./api";
export { ProjectStatusLabel } from "./project-status-label";
