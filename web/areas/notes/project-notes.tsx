/** The notes of one project, as the project page's notes tab shows them. */
export function ProjectNotes({ projectId: _projectId }: { projectId: string }) {
  return null;
}
