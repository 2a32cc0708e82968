// A status word in the tone the rules give it: a filled badge, an outlined
// one, or plain text where the tone is none.
import type { ReactNode } from "react";
import type { StatusTone } from "../../domain/till-core/shift-history";

export function ToneBadge({ tone, children }: { tone: StatusTone; children: ReactNode }) {
  return <span className={`tone-badge is-${tone}`}>{children}</span>;
}
