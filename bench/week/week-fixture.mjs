// A heavily overlapping week, the same every run: `count` bindings spread over seven days (or one), starting
// between 06:00 and 20:00 on quarter hours, 15 to 180 minutes long, some of them inside longer ones.

/** A small seeded generator (mulberry32), so every run measures the same week. */
export function seeded(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const pad = (n) => String(n).padStart(2, "0");

/**
 * Binding placements of the week that starts on `monday` (a Date at local midnight):
 * `{ date, time, durationMinutes, roleIndex }`.
 */
export function heavyWeek(monday, { count = 300, days = 7, seed = 7 } = {}) {
  const random = seeded(seed);
  const out = [];
  for (let i = 0; i < count; i++) {
    const day = i % days;
    const date = new Date(monday.getFullYear(), monday.getMonth(), monday.getDate() + day);
    const start = 6 * 60 + Math.floor(random() * 56) * 15;
    const durationMinutes = [15, 30, 30, 45, 60, 60, 90, 120, 180][Math.floor(random() * 9)];
    out.push({
      date: `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`,
      time: `${pad(Math.floor(start / 60))}:${pad(start % 60)}`,
      durationMinutes,
      roleIndex: Math.floor(random() * 4),
    });
  }
  return out;
}
