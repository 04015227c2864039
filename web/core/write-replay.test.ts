import { describe, expect, it } from "vitest";
import { replayPending, settleAnswer, type AnswerRules } from "./write-replay";

interface Item {
  id: string;
  n: number;
}
type Write = { action: "add"; input: Item } | { action: "inc"; input: string } | { action: "drop"; input: string };

const apply = (list: Item[], write: Write): Item[] => {
  switch (write.action) {
    case "add":
      return list.some((item) => item.id === write.input.id) ? list : [...list, write.input];
    case "inc":
      return list.map((item) => (item.id === write.input ? { ...item, n: item.n + 1 } : item));
    case "drop":
      return list.filter((item) => item.id !== write.input);
  }
};
const rules: AnswerRules<Item, Write> = {
  idOf: (item) => item.id,
  changes: (write) => (write.action === "add" ? null : write.input),
  apply,
};
const shown = (list: Item[]) => list.map((item) => `${item.id}${item.n}`);

describe("writes still waiting, applied over a list", () => {
  it("replays in issue order and leaves the given list as it was", () => {
    const fetched = [{ id: "a", n: 0 }];
    const pending: Write[] = [{ action: "add", input: { id: "b", n: 5 } }, { action: "inc", input: "b" }, { action: "drop", input: "a" }];
    expect(shown(replayPending(fetched, pending, apply))).toEqual(["b6"]);
    expect(shown(fetched)).toEqual(["a0"]);
  });

  it.each<[string, Write[], string[]]>([
    ["no later write: the answer takes the record's place", [], ["a9", "b0"]],
    ["later changes of the same record go over the answer", [{ action: "inc", input: "a" }, { action: "inc", input: "a" }], ["a11", "b0"]],
    ["a later removal keeps it out", [{ action: "drop", input: "a" }], ["b0"]],
    ["later writes of other records are left to their own answers", [{ action: "inc", input: "b" }], ["a9", "b0"]],
    ["a write the rules leave out is not applied", [{ action: "add", input: { id: "c", n: 1 } }], ["a9", "b0"]],
  ])("an answer arriving while writes wait: %s", (_name, later, expected) => {
    const local = [{ id: "a", n: 1 }, { id: "b", n: 0 }];
    expect(shown(settleAnswer(local, { id: "a", n: 9 }, later, rules))).toEqual(expected);
  });
});
