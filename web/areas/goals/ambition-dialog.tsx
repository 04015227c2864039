import { CalendarClock, CircleCheck, RotateCcw, Sparkles, Target, Trash2, X } from "lucide-react";
import { useId, type ReactNode } from "react";
import { InlineEditArea, isInRichEditArea } from "@/areas/markdown";
import type { Role } from "@/areas/roles";
import { useT } from "@/core/i18n";
import { ScopePicker } from "@/planning/scope-picker";
import { Button } from "@/ui/button";
import { Dialog, DialogContent, DialogTitle } from "@/ui/dialog";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem } from "@/ui/dropdown-menu";
import { MoreMenuTrigger } from "@/ui/more-menu-trigger";
import { stageAfter, stageChangesOf, type StageChange } from "./ambition-lists";
import { AmbitionTitleEditor, keepsEscape } from "./ambition-title-editor";
import { DeadlineField } from "./deadline-field";
import { Stage, type Ambition, type AmbitionChange } from "./api";
import { WOOP_BLOCKS } from "./woop";

export interface AmbitionDialogProps {
  /** The goal or dream shown; null when closed. */
  ambition: Ambition | null;
  roles: readonly Role[];
  onClose: () => void;
  onChange: (change: AmbitionChange) => void;
  onDelete: () => void;
}

const STAGE_ITEMS: Record<Exclude<StageChange, "makeGoal">, { label: "goals.complete" | "goals.release" | "goals.toDream" | "goals.reopen"; icon: ReactNode }> = {
  complete: { label: "goals.complete", icon: <CircleCheck aria-hidden="true" /> },
  release: { label: "goals.release", icon: <X aria-hidden="true" /> },
  toDream: { label: "goals.toDream", icon: <Sparkles aria-hidden="true" /> },
  reopen: { label: "goals.reopen", icon: <RotateCcw aria-hidden="true" /> },
};

/** Every field of one goal or dream, each change saved at once; the stage changes in its menu. */
export function AmbitionDialog({ ambition, roles, onClose, onChange, onDelete }: AmbitionDialogProps) {
  const { t } = useT();
  return (
    <Dialog open={ambition !== null} onOpenChange={(open) => (open ? undefined : onClose())}>
      <DialogContent
        closeLabel={null}
        aria-describedby={undefined}
        className="max-w-[32rem] grid-cols-1 gap-5 lg:max-w-[42rem]"
        // Escape inside a field being edited (the title, a text editor and its link field) leaves that field.
        onEscapeKeyDown={(event) => {
          if (isInRichEditArea(event.target) || keepsEscape(event.target)) event.preventDefault();
        }}
      >
        {ambition ? (
          // A new record (a stage change included) starts its editors afresh.
          <AmbitionForm key={`${ambition.id}:${ambition.stage === Stage.dream}`} ambition={ambition} roles={roles} onChange={onChange} onDelete={onDelete} />
        ) : (
          <DialogTitle className="sr-only">{t("goals.pageTitle")}</DialogTitle>
        )}
      </DialogContent>
    </Dialog>
  );
}

function AmbitionForm({ ambition, roles, onChange, onDelete }: Omit<AmbitionDialogProps, "ambition" | "onClose"> & { ambition: Ambition }) {
  const { t } = useT();
  const deadlineId = useId();
  const dream = ambition.stage === Stage.dream;
  const titlePlaceholder = dream ? t("dreams.capturePlaceholder") : t("goals.titlePlaceholder");
  const changes = stageChangesOf(ambition.stage).filter((c): c is Exclude<StageChange, "makeGoal"> => c !== "makeGoal");
  const roleKnown = ambition.lifeRoleId !== null && roles.some((r) => r.id === ambition.lifeRoleId);

  return (
    <>
      <DialogTitle className="sr-only">{ambition.title || titlePlaceholder}</DialogTitle>
      <div className="flex items-start gap-2 pr-0">
        <AmbitionTitleEditor title={ambition.title} placeholder={titlePlaceholder} onRename={(title) => onChange({ title })} />
        <DropdownMenu>
          <MoreMenuTrigger label={t("common.more")} />
          <DropdownMenuContent align="end">
            {changes.map((change) => (
              <DropdownMenuItem key={change} onSelect={() => onChange({ stage: stageAfter(change) })}>
                {STAGE_ITEMS[change].icon}
                {t(STAGE_ITEMS[change].label)}
              </DropdownMenuItem>
            ))}
            <DropdownMenuItem variant="destructive" onSelect={onDelete}>
              <Trash2 aria-hidden="true" />
              {t("common.delete")}
            </DropdownMenuItem>
          </DropdownMenuContent>
        </DropdownMenu>
      </div>

      <div>
        <ScopePicker
          mode="choose"
          roles={roles}
          projects={[]}
          value={roleKnown && ambition.lifeRoleId ? { type: "role", roleId: ambition.lifeRoleId } : { type: "all" }}
          onChange={(scope) => onChange({ lifeRoleId: scope.type === "role" ? scope.roleId : null })}
        />
      </div>

      <InlineEditArea
        value={ambition.description}
        placeholder={dream ? t("dreams.descriptionPlaceholder") : t("week.addDescription")}
        minHeight="4rem"
        className="break-words"
        onCommit={(description) => onChange({ description })}
      />

      {dream ? (
        <div>
          <Button variant="link" className="px-0" onClick={() => onChange({ stage: Stage.active })}>
            <Target aria-hidden="true" />
            {t("dreams.makeGoal")}
          </Button>
        </div>
      ) : (
        <>
          <div className="grid gap-1.5">
            <label htmlFor={deadlineId} className="flex items-center gap-1.5 text-sm font-medium">
              <CalendarClock className="size-4" aria-hidden="true" />
              {t("goals.deadline")}
            </label>
            <DeadlineField id={deadlineId} value={ambition.deadline} onChange={(deadline) => onChange({ deadline })} />
          </div>
          {WOOP_BLOCKS.map((block) => (
            <WoopBlock key={block.field} label={t(block.label)}>
              <InlineEditArea
                value={ambition[block.field]}
                placeholder={t(block.placeholder)}
                label={t(block.label)}
                minHeight="4rem"
                className="break-words"
                onCommit={(text) => onChange({ [block.field]: text })}
              />
            </WoopBlock>
          ))}
        </>
      )}
    </>
  );
}

function WoopBlock({ label, children }: { label: string; children: ReactNode }) {
  const id = useId();
  return (
    <section aria-labelledby={id} className="grid grid-cols-1 gap-1">
      <h3 id={id} className="text-xs font-medium text-muted-foreground">
        {label}
      </h3>
      {children}
    </section>
  );
}
