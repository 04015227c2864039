import {
  DndContext,
  KeyboardSensor,
  MouseSensor,
  TouchSensor,
  closestCenter,
  pointerWithin,
  useSensor,
  useSensors,
  type Announcements,
  type CollisionDetection,
  type DragEndEvent,
  type Modifier,
} from "@dnd-kit/core";
import { SortableContext, sortableKeyboardCoordinates, useSortable, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { GripVertical } from "lucide-react";
import { useMemo, type CSSProperties, type KeyboardEvent } from "react";
import { RoleBadgeStack, type BadgeRole } from "@/areas/roles";
import { useT } from "@/core/i18n";
import { cn } from "@/ui/cn";
import { projectStatus, reorderedIds, type Project, type ProjectStatus } from "./api";
import { projectDateText } from "./project-dates";
import { ProjectStatusLabel } from "./project-status-label";

export interface ProjectsTableProps {
  /** The shown projects in list order. */
  projects: readonly Project[];
  roles: readonly BadgeRole[];
  /** Drag handles are shown. */
  reordering: boolean;
  onOpen: (projectId: string) => void;
  /** The ids of all shown rows in their new order. */
  onReorder: (ids: string[]) => void;
}

/** Runs of consecutive projects of one status. */
export function statusGroups(projects: readonly Project[]): { status: ProjectStatus; projects: Project[] }[] {
  const groups: { status: ProjectStatus; projects: Project[] }[] = [];
  for (const project of projects) {
    const status = projectStatus(project);
    const last = groups.at(-1);
    if (last && last.status === status) last.projects.push(project);
    else groups.push({ status, projects: [project] });
  }
  return groups;
}

/**
 * The row a drag is over: under the pointer for a mouse or touch drag, so that a drop on a row of another
 * status group (a reorder area of its own) or outside every row is over nothing; the nearest row for a
 * keyboard drag, which only ever moves within its group.
 */
const rowUnderDrag: CollisionDetection = (args) => (args.pointerCoordinates ? pointerWithin(args) : closestCenter(args));

/** Rows move only up and down. */
const verticalOnly: Modifier = ({ transform }) => ({ ...transform, x: 0 });

const STATUS_TEXT = { active: "week.active", paused: "roles.paused", completed: "roles.completed" } as const;

/** The projects in a bordered table; each run of one status is its own reorder area. */
export function ProjectsTable({ projects, roles, reordering, onOpen, onReorder }: ProjectsTableProps) {
  const groups = statusGroups(projects);
  const ids = projects.map((project) => project.id);
  return (
    <div className="overflow-hidden rounded-lg border">
      <table className="w-full border-collapse text-sm">
        {groups.map((group) => (
          <StatusGroup
            key={`${group.status}-${group.projects[0].id}`}
            projects={group.projects}
            roles={roles}
            reordering={reordering}
            onOpen={onOpen}
            onDrop={(activeId, overId) => {
              const next = reorderedIds(ids, activeId, overId);
              if (next) onReorder(next);
            }}
          />
        ))}
      </table>
    </div>
  );
}

function StatusGroup({
  projects,
  roles,
  reordering,
  onOpen,
  onDrop,
}: {
  projects: readonly Project[];
  roles: readonly BadgeRole[];
  reordering: boolean;
  onOpen: (projectId: string) => void;
  onDrop: (activeId: string, overId: string) => void;
}) {
  const { t } = useT();
  const sensors = useSensors(
    useSensor(MouseSensor, { activationConstraint: { distance: 8 } }),
    useSensor(TouchSensor, { activationConstraint: { delay: 250, tolerance: 8 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const ids = projects.map((project) => project.id);
  const names = useMemo(() => new Map(projects.map((p) => [p.id, p.name])), [projects]);

  const accessibility = useMemo(() => {
    const nameOf = (id: string | number) => names.get(String(id)) ?? String(id);
    const position = (id: string | number) => ids.indexOf(String(id)) + 1;
    const announcements: Announcements = {
      onDragStart: ({ active }) => t("week.dragPickedUp", { name: nameOf(active.id) }),
      onDragOver: ({ active, over }) =>
        over ? t("projects.reorderPosition", { name: nameOf(active.id), n: position(over.id) }) : undefined,
      onDragEnd: ({ active, over }) =>
        over ? t("projects.reorderPosition", { name: nameOf(active.id), n: position(over.id) }) : t("week.dragNotMoved", { name: nameOf(active.id) }),
      onDragCancel: ({ active }) => t("week.dragNotMoved", { name: nameOf(active.id) }),
    };
    return {
      announcements,
      screenReaderInstructions: { draggable: t("projects.reorderHelp") },
      container: typeof document === "undefined" ? undefined : document.body,
    };
  }, [ids, names, t]);

  const onDragEnd = ({ active, over }: DragEndEvent) => {
    if (over && over.id !== active.id) onDrop(String(active.id), String(over.id));
  };

  return (
    <DndContext
      sensors={sensors}
      collisionDetection={rowUnderDrag}
      modifiers={[verticalOnly]}
      onDragEnd={onDragEnd}
      accessibility={accessibility}
    >
      <SortableContext items={ids} strategy={verticalListSortingStrategy}>
        <tbody className="border-t first:border-t-0">
          {projects.map((project) => (
            <ProjectRow key={project.id} project={project} roles={roles} reordering={reordering} onOpen={onOpen} />
          ))}
        </tbody>
      </SortableContext>
    </DndContext>
  );
}

function ProjectRow({
  project,
  roles,
  reordering,
  onOpen,
}: {
  project: Project;
  roles: readonly BadgeRole[];
  reordering: boolean;
  onOpen: (projectId: string) => void;
}) {
  const { t, locale } = useT();
  const sortable = useSortable({
    id: project.id,
    disabled: !reordering,
    attributes: { roleDescription: t("common.draggable") },
  });
  const roleById = new Map(roles.map((role) => [role.id, role]));
  const projectRoles = project.roleIds.map((id) => roleById.get(id)).filter((role) => role !== undefined);
  const status = projectStatus(project);
  const style: CSSProperties = {
    transform: sortable.transform ? `translate3d(0, ${Math.round(sortable.transform.y)}px, 0)` : undefined,
    transition: sortable.transition,
  };

  const open = () => onOpen(project.id);
  const onKeyDown = (event: KeyboardEvent<HTMLTableRowElement>) => {
    if (event.target !== event.currentTarget) return;
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      open();
    }
  };

  return (
    <tr
      ref={sortable.setNodeRef}
      style={style}
      tabIndex={0}
      data-project-id={project.id}
      aria-label={project.name}
      onClick={open}
      onKeyDown={onKeyDown}
      className={cn(
        "cursor-pointer border-t bg-background outline-none first:border-t-0 hover:bg-accent/50 focus-visible:bg-accent/50 focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-inset",
        sortable.isDragging && "relative z-10 shadow-md",
      )}
    >
      {reordering ? (
        <td className="w-10 py-2 pl-2 align-middle">
          <button
            type="button"
            ref={sortable.setActivatorNodeRef}
            {...sortable.attributes}
            {...sortable.listeners}
            aria-label={`${t("roles.reorderProject")}: ${project.name}`}
            title={t("roles.reorderProject")}
            onClick={(event) => event.stopPropagation()}
            className="flex size-8 cursor-grab touch-none items-center justify-center rounded-md text-muted-foreground outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring"
          >
            <GripVertical className="size-4" aria-hidden="true" />
          </button>
        </td>
      ) : null}
      <td className="px-3 py-2.5 font-medium">
        <ProjectStatusLabel project={project} nameClassName="line-clamp-2 wrap-anywhere" />
      </td>
      <td className="px-3 py-2.5">
        <RoleBadgeStack roles={projectRoles} />
      </td>
      <td className="px-3 py-2.5 whitespace-nowrap text-muted-foreground max-md:hidden">
        {projectDateText(project.startedAt, locale)}
      </td>
      <td className="px-3 py-2.5 whitespace-nowrap text-muted-foreground max-md:hidden">
        {projectDateText(project.completedAt, locale)}
      </td>
      <td className="px-3 py-2.5 text-right max-md:hidden">
        <span
          className={cn(
            "inline-flex rounded-full px-2 py-0.5 text-xs font-medium",
            status === "active" ? "bg-secondary text-secondary-foreground" : "bg-muted text-muted-foreground",
          )}
        >
          {t(STATUS_TEXT[status])}
        </span>
      </td>
    </tr>
  );
}
