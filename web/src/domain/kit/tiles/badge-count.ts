// A count on a badge: nothing to show for none, the number up to 99, "99+"
// above it.

export const BADGE_MAX = 99;

export function badgeText(count: number | null | undefined): string | null {
  if (count === null || count === undefined || !Number.isFinite(count) || count <= 0) return null;
  return count > BADGE_MAX ? `${BADGE_MAX}+` : String(Math.floor(count));
}
