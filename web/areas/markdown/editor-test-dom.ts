// Layout calls that the editor makes and jsdom does not implement; every box measures as empty.

const emptyRect = () => new DOMRect(0, 0, 0, 0);
const emptyRects = () => {
  const list = [] as unknown as DOMRectList;
  return Object.assign(list, { item: () => null });
};

for (const proto of [Range.prototype, Element.prototype, Text.prototype] as object[]) {
  const target = proto as { getClientRects?: unknown; getBoundingClientRect?: unknown };
  target.getClientRects ??= emptyRects;
  target.getBoundingClientRect ??= emptyRect;
}
document.elementFromPoint ??= () => null;
