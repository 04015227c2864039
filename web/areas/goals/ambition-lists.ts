// How the goals screen sorts and reads ambitions: open goals by deadline, the archive by completion,
// dreams newest first, and the stage changes each stage offers.

import { Stage, type Ambition } from "./api";

const byText = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

/** Active goals: earliest deadline first, those without one last; ties by creation, older first. */
export function openGoals(ambitions: readonly Ambition[]): Ambition[] {
  return ambitions
    .filter((a) => a.stage === Stage.active)
    .sort((a, b) => {
      if (a.deadline !== b.deadline) {
        if (a.deadline === null) return 1;
        if (b.deadline === null) return -1;
        return byText(a.deadline, b.deadline);
      }
      return byText(a.createdAt, b.createdAt);
    });
}

/**
 * Whether a value of the deadline's date input is a whole date that typing cannot still be changing: a real
 * calendar day whose year has four digits without leading zeros (the input reports "0002-03-15" and
 * "0020-03-15" on the way to "2026-03-15").
 */
export function isSettledDeadline(value: string): boolean {
  const m = /^([1-9]\d{3})-(\d{2})-(\d{2})$/.exec(value);
  if (!m) return false;
  const day = new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3])));
  return day.getUTCMonth() === Number(m[2]) - 1 && day.getUTCDate() === Number(m[3]);
}

function isArchived(ambition: Ambition): boolean {
  return ambition.stage === Stage.completed || ambition.stage === Stage.released;
}

/** Completed and released goals, most recently completed first; those without a completion time last. */
export function archivedGoals(ambitions: readonly Ambition[]): Ambition[] {
  return ambitions.filter(isArchived).sort((a, b) => byText(b.completedAt ?? "", a.completedAt ?? ""));
}

/** Dreams, newest first. */
export function dreamsOf(ambitions: readonly Ambition[]): Ambition[] {
  return ambitions.filter((a) => a.stage === Stage.dream).sort((a, b) => byText(b.createdAt, a.createdAt));
}

/** A deadline earlier than today (both local date keys); today's is not overdue yet. */
export function isOverdue(deadline: string | null, today: string): boolean {
  return deadline !== null && deadline < today;
}

/** The first WOOP answer that says something: outcome, then obstacle, then plan. */
export function firstWoopAnswer(ambition: Pick<Ambition, "outcome" | "obstacle" | "plan">): string | null {
  for (const answer of [ambition.outcome, ambition.obstacle, ambition.plan]) {
    if (answer && answer.trim() !== "") return answer;
  }
  return null;
}

export type StageChange = "complete" | "release" | "toDream" | "reopen" | "makeGoal";

const TARGET: Record<StageChange, Stage> = {
  complete: Stage.completed,
  release: Stage.released,
  toDream: Stage.dream,
  reopen: Stage.active,
  makeGoal: Stage.active,
};

/** The stage changes offered for an ambition in this stage, in menu order. */
export function stageChangesOf(stage: Stage): StageChange[] {
  switch (stage) {
    case Stage.active:
      return ["complete", "release", "toDream"];
    case Stage.completed:
    case Stage.released:
      return ["reopen"];
    case Stage.dream:
      return ["makeGoal"];
  }
}

export function stageAfter(change: StageChange): Stage {
  return TARGET[change];
}
