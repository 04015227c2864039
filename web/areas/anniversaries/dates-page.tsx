import { useQuery } from "@tanstack/react-query";
import { EyeOff, Plus } from "lucide-react";
import { useMemo, useState } from "react";
import { RoleBadge, rolesQueries, type Role } from "@/areas/roles";
import { EmptyState } from "@/core/empty-state";
import { useT } from "@/core/i18n";
import { usePageHeader } from "@/core/page-header";
import { Button } from "@/ui/button";
import { Tooltip } from "@/ui/tooltip";
import {
  dayMonthLabel,
  isHiddenYear,
  newAnniversary,
  nextOccurrence,
  orderByNextOccurrence,
  type Anniversary,
  type AnniversaryForm,
  type Occurrence,
} from "./anniversary";
import { datesQueries } from "./api";
import { DateDialog } from "./date-dialog";
import { KindMark, kindLabelKey } from "./kind-mark";
import { useOccurrencePreview } from "./use-occurrence-preview";

type DatesDialog = { kind: "date"; editing: Anniversary | AnniversaryForm } | null;

const NO_ROLES: readonly Role[] = [];

/** One date in the list: kind, title, the hidden mark of its next occurrence, day and month, role. */
function DateRow({
  date,
  next,
  role,
  onOpen,
  onPreviewHidden,
}: {
  date: Anniversary;
  next: Occurrence;
  role: Role | undefined;
  onOpen: () => void;
  onPreviewHidden: () => void;
}) {
  const { t, locale } = useT();
  const hidden = isHiddenYear(date, next.year);
  return (
    <li className="relative flex items-center gap-3 px-3 py-2.5 hover:bg-accent has-[>button:first-child:focus-visible]:ring-2 has-[>button:first-child:focus-visible]:ring-ring has-[>button:first-child:focus-visible]:ring-inset">
      {/* The row's own button covers the row; the hidden mark sits above it. */}
      <button type="button" className="absolute inset-0 outline-none" aria-label={`${t(kindLabelKey(date.kind))}: ${date.title}, ${dayMonthLabel(date.month, date.day, locale)}`} onClick={onOpen} />
      <KindMark kind={date.kind} className="size-4 shrink-0 text-pink-600 dark:text-pink-400" />
      <span className="min-w-0 flex-1 truncate text-sm">{date.title}</span>
      {hidden ? (
        <Tooltip content={t("dates.show")}>
          <Button variant="plain" size="icon" className="relative size-7" aria-label={t("dates.show")} onClick={onPreviewHidden}>
            <EyeOff aria-hidden="true" />
          </Button>
        </Tooltip>
      ) : null}
      <span className="shrink-0 text-sm text-muted-foreground">{dayMonthLabel(date.month, date.day, locale)}</span>
      <span className="flex w-6 shrink-0 justify-center">
        {role ? <RoleBadge iconName={role.iconName} color={role.color} size="sm" label={role.name} /> : null}
      </span>
    </li>
  );
}

/** "/dates": birthdays, anniversaries and memorials, by their next occurrence, with their reminder tasks. */
export function DatesPage() {
  const { t } = useT();
  const dates = useQuery(datesQueries.all());
  const roles = useQuery(rolesQueries.all()).data ?? NO_ROLES;
  const preview = useOccurrencePreview();
  // The moment the screen opened: the order and labels hold still while it stays open.
  const [now] = useState(() => new Date());
  const [dialog, setDialog] = useState<DatesDialog>(null);
  const hasDates = (dates.data?.length ?? 0) > 0;
  const title = t("dates.title");

  const header = useMemo(
    () => (
      <>
        <h1 className="min-w-0 flex-1 truncate text-base font-semibold">{title}</h1>
        {hasDates ? (
          <Button size="small" onClick={() => setDialog({ kind: "date", editing: newAnniversary(new Date()) })}>
            <Plus aria-hidden="true" />
            {t("common.add")}
          </Button>
        ) : null}
      </>
    ),
    [hasDates, title, t],
  );
  usePageHeader(header, title);

  const ordered = useMemo(() => orderByNextOccurrence(dates.data ?? [], now), [dates.data, now]);

  let body;
  if (dates.isPending) {
    body = <p className="mt-16 text-center text-sm text-muted-foreground">{t("common.loading")}</p>;
  } else if (!hasDates) {
    body = dates.data ? (
      <EmptyState
        title={t("dates.empty")}
        hint={t("dates.emptyHint")}
        actionLabel={t("dates.newDate")}
        onAction={() => setDialog({ kind: "date", editing: newAnniversary(new Date()) })}
      />
    ) : (
      <p className="mt-16 text-center text-sm text-muted-foreground">{t("common.loadFailed")}</p>
    );
  } else {
    body = (
      <ul className="mx-auto max-w-2xl divide-y divide-border overflow-hidden rounded-lg border border-border">
        {ordered.map((date) => {
          const next = nextOccurrence(date, now);
          return (
            <DateRow
              key={date.id}
              date={date}
              next={next}
              role={date.lifeRoleId ? roles.find((r) => r.id === date.lifeRoleId) : undefined}
              onOpen={() => setDialog({ kind: "date", editing: date })}
              onPreviewHidden={() => preview.open(next, true)}
            />
          );
        })}
      </ul>
    );
  }

  return (
    <main className="h-full overflow-y-auto p-4 md:p-0">
      {body}
      <DateDialog editing={dialog?.kind === "date" ? dialog.editing : null} roles={roles} onClose={() => setDialog(null)} />
      {preview.dialog}
    </main>
  );
}
