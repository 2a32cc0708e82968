// A note chip toggles its text in the comma-separated note, compared
// ignoring case; a chip that would take the note past its length is refused.
export const NOTE_MAX = 200;

/** The note with the chip added or removed, or null when adding it would exceed the limit. */
export function toggleChip(note: string, chip: string): string | null {
  const parts = note
    .split(",")
    .map((part) => part.trim())
    .filter(Boolean);
  const at = parts.findIndex((part) => part.toLowerCase() === chip.toLowerCase());
  if (at >= 0) return parts.filter((_, i) => i !== at).join(", ");
  const next = [...parts, chip].join(", ");
  return next.length > NOTE_MAX ? null : next;
}
