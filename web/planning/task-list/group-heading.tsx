import { useNavigate } from "@tanstack/react-router";
import { Cake, ChevronDown, Flower2, Heart, Pause, Plus } from "lucide-react";
import type { CSSProperties, ReactNode } from "react";
import { RoleBadge, RoleBadgeStack, roleColorOrDefault, type Role } from "@/areas/roles";
import { useT } from "@/core/i18n";
import { listDateLabel } from "@/planning/calendar";
import { Button } from "@/ui/button";
import { cn } from "@/ui/cn";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from "@/ui/dropdown-menu";
import {
  MISSED,
  POSTPONED,
  UNDATED,
  isDateGroupKey,
  projectOfGroupKey,
  roleOfGroupKey,
  type DateOccurrence,
  type GroupKey,
  type ListProject,
} from "./plan-groups";

/** How a group is framed: the warning colour, today's sky blue, a role's colour, or plain. */
export type GroupTone = { kind: "plain" } | { kind: "today" } | { kind: "missed" } | { kind: "color"; color: string };

function frameStyle(tone: GroupTone): { className: string; style?: CSSProperties } {
  switch (tone.kind) {
    case "today":
      return { className: "border-sky-400 dark:border-sky-600" };
    case "missed":
      return { className: "border-amber-400 dark:border-amber-600" };
    case "color":
      return { className: "", style: { borderColor: roleColorOrDefault(tone.color) } };
    default:
      return { className: "border-border" };
  }
}

function headingTone(tone: GroupTone): string {
  if (tone.kind === "today") return "text-sky-700 dark:text-sky-300";
  if (tone.kind === "missed") return "text-amber-700 dark:text-amber-300";
  return "";
}

/** A framed group of rows with its heading line and, where offered, an add button. */
export function GroupFrame({
  heading,
  tone,
  onAdd,
  addLabel,
  children,
  label,
}: {
  heading: ReactNode;
  tone: GroupTone;
  onAdd?: () => void;
  addLabel: string;
  children: ReactNode;
  /** The accessible name of the group (its heading as text). */
  label: string;
}) {
  const frame = frameStyle(tone);
  return (
    <section aria-label={label} className={cn("rounded-lg border-l-4 border bg-background/50", frame.className)} style={frame.style}>
      <div className={cn("flex min-h-9 items-center gap-2 px-2 pt-1", headingTone(tone))}>
        <div className="flex min-w-0 flex-1 items-center gap-2">{heading}</div>
        {onAdd ? (
          <Button variant="plain" size="icon" className="size-7" title={addLabel} aria-label={`${addLabel}: ${label}`} onClick={onAdd}>
            <Plus aria-hidden="true" />
          </Button>
        ) : null}
      </div>
      <div className="px-1 pb-1.5">{children}</div>
    </section>
  );
}

/** The strip a group shows when it holds no rows. */
export function EmptyStrip() {
  return <div className="mx-1 my-1 h-6 rounded-md border border-dashed border-muted-foreground/25" data-slot="empty-strip" />;
}

/** The box a tab shows when it has nothing at all to show. */
export function EmptyBox() {
  return <div className="h-24 rounded-lg border-2 border-dashed border-muted-foreground/25" data-slot="empty-box" />;
}

function HeadingMenu({ trigger, items }: { trigger: ReactNode; items: { label: string; onSelect: () => void }[] }) {
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <button
          type="button"
          className="flex min-w-0 items-center gap-1.5 rounded-sm px-1 py-0.5 text-sm outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring"
        >
          {trigger}
          <ChevronDown className="size-3.5 shrink-0 opacity-60" aria-hidden="true" />
        </button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="start">
        {items.map((item) => (
          <DropdownMenuItem key={item.label} onSelect={item.onSelect}>
            {item.label}
          </DropdownMenuItem>
        ))}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

export interface GroupHeadingInfo {
  heading: ReactNode;
  /** The heading as text (the group's accessible name). */
  label: string;
  tone: GroupTone;
}

function ProjectName({ project }: { project: Pick<ListProject, "name" | "isPaused" | "completedAt"> }) {
  if (project.completedAt) return <span className="truncate line-through">{project.name}</span>;
  if (project.isPaused) {
    return (
      <span className="flex min-w-0 items-center gap-1">
        <Pause className="size-3.5 shrink-0" aria-hidden="true" />
        <span className="truncate">{project.name}</span>
      </span>
    );
  }
  return <span className="truncate">{project.name}</span>;
}

/** The heading, name and frame of a group by its key. */
export function useGroupHeading(): (
  key: GroupKey,
  today: string,
  tomorrow: string,
  roles: readonly Role[],
  projects: ReadonlyMap<string, ListProject>,
) => GroupHeadingInfo {
  const { t, locale } = useT();
  const navigate = useNavigate();

  return (key, today, tomorrow, roles, projects) => {
    if (key === MISSED) return { heading: <span className="text-sm font-medium">{t("tasks.missed")}</span>, label: t("tasks.missed"), tone: { kind: "missed" } };
    if (key === UNDATED) return { heading: <span className="text-sm font-medium">{t("tasks.undated")}</span>, label: t("tasks.undated"), tone: { kind: "plain" } };
    if (key === POSTPONED) return { heading: <span className="text-sm font-medium">{t("tasks.postponed")}</span>, label: t("tasks.postponed"), tone: { kind: "plain" } };
    if (isDateGroupKey(key)) {
      const dateLabel = listDateLabel(key, locale);
      const day = key === today ? t("tasks.today") : key === tomorrow ? t("tasks.tomorrow") : null;
      const label = day ? `${dateLabel} ${day}` : dateLabel;
      return {
        label,
        tone: key === today ? { kind: "today" } : { kind: "plain" },
        heading: (
          <HeadingMenu
            trigger={
              <span className="flex min-w-0 items-center gap-1.5">
                <span className={cn(key === today ? "font-medium" : "text-muted-foreground")}>{dateLabel}</span>
                {day ? <span className="font-medium">{day}</span> : null}
              </span>
            }
            items={[{ label: t("week.toCalendar"), onSelect: () => void navigate({ to: "/week", search: { date: key } }) }]}
          />
        ),
      };
    }
    const projectId = projectOfGroupKey(key);
    const project = projectId !== null ? projects.get(projectId) : undefined;
    if (project) {
      const projectRoles = project.roleIds
        .map((id) => roles.find((r) => r.id === id))
        .filter((r): r is Role => !!r);
      return {
        label: project.name,
        tone: { kind: "color", color: projectRoles[0]?.color ?? "" },
        heading: (
          <>
            <HeadingMenu
              trigger={<ProjectName project={project} />}
              items={[
                {
                  label: t("common.goTo"),
                  onSelect: () => void navigate({ to: "/projects/$projectId", params: { projectId: project.id } }),
                },
              ]}
            />
            <RoleBadgeStack roles={projectRoles} compact />
          </>
        ),
      };
    }
    const roleId = roleOfGroupKey(key);
    const role = roleId ? roles.find((r) => r.id === roleId) : undefined;
    if (role) {
      return {
        label: role.name,
        tone: { kind: "color", color: role.color },
        heading: (
          <HeadingMenu
            trigger={
              <span className="flex min-w-0 items-center gap-1.5">
                <RoleBadge iconName={role.iconName} color={role.color} size="xs" />
                <span className="truncate font-medium">{role.name}</span>
              </span>
            }
            items={[
              { label: t("common.goTo"), onSelect: () => void navigate({ to: "/roles/$roleId", params: { roleId: role.id } }) },
            ]}
          />
        ),
      };
    }
    return {
      heading: <span className="text-sm text-muted-foreground">{t("week.noRole")}</span>,
      label: t("week.noRole"),
      tone: { kind: "plain" },
    };
  };
}

const KIND_ICONS = [Cake, Heart, Flower2] as const;

/** A date (birthday, anniversary, memorial) on its day: role, kind, title and age. */
export function OccurrenceRow({
  occurrence,
  role,
  roleColumnWidth,
  onOpen,
}: {
  occurrence: DateOccurrence;
  role: Role | undefined;
  roleColumnWidth: number | null;
  onOpen?: (occurrence: DateOccurrence) => void;
}) {
  const { tn } = useT();
  const Icon = KIND_ICONS[occurrence.anniversary.kind] ?? Cake;
  const content = (
    <>
      {roleColumnWidth !== null ? (
        <span className="truncate text-muted-foreground" style={{ width: roleColumnWidth, flex: `0 0 ${roleColumnWidth}px` }}>
          {role?.name ?? "-"}
        </span>
      ) : null}
      <Icon className="mt-0.5 size-4 shrink-0 text-pink-500" aria-hidden="true" />
      <span className="min-w-0 flex-1 truncate">{occurrence.anniversary.title}</span>
      {occurrence.age !== null ? (
        <span className="shrink-0 text-xs text-muted-foreground">{tn("dates.years", occurrence.age)}</span>
      ) : null}
    </>
  );
  const className =
    "flex w-full min-w-0 items-start gap-2 rounded-md px-2 py-1.5 text-left text-sm outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring";
  return (
    <li className="list-none">
      {onOpen ? (
        <button type="button" className={className} onClick={() => onOpen(occurrence)}>
          {content}
        </button>
      ) : (
        <div className={className}>{content}</div>
      )}
    </li>
  );
}
