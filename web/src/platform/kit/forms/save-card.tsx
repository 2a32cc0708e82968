// A settings card that saves on its own: each card of a page sends its own
// change and reports it with its own toast ("Cash rounding saved", or
// "Could not save cash rounding" with the server's message), so one card
// failing leaves the others as they were. A card the person may not change
// shows its controls disabled with the page's sentence why.
//
//   const rounding = useCardSave({ procedure: "business.cashRounding.set",
//     call: (input) => server.business.cashRounding.set.mutate(input),
//     saved: "Cash rounding saved", failed: "Could not save cash rounding", stale: [["business.settings"]] });
//   <SaveCard title="Cash rounding" saving={rounding.pending}
//     permission="admin.business.update_config" deniedText="Changing this needs the business settings permission.">
//     <select onChange={(e) => rounding.run({ step: e.target.value })}>…</select>
//   </SaveCard>
import { useId, type ReactNode } from "react";
import type { QueryKey } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { hasPermission } from "../../../domain/account/permissions";
import { usePage } from "../../session/page-objects";
import { useChange, type Change } from "../mutations/use-change";
import "./forms.css";

export function useCardSave<Input, Answer>({
  procedure,
  call,
  saved,
  failed,
  stale,
  onSuccess,
}: {
  procedure?: string;
  call: (input: Input) => Promise<Answer>;
  saved: string;
  failed: string;
  stale?: readonly QueryKey[];
  onSuccess?: (answer: Answer, input: Input) => void;
}): Change<Input, Answer> {
  return useChange({ procedure, call, title: failed, success: saved, stale, onSuccess });
}

export function SaveCard({
  title,
  description,
  permission,
  deniedText,
  saving = false,
  children,
}: {
  title: string;
  description?: ReactNode;
  permission?: string;
  deniedText?: string;
  saving?: boolean;
  children: ReactNode;
}) {
  const { t } = useTranslation("admin");
  const user = usePage().session((state) => state.user);
  const titleId = useId();
  const allowed = !permission || hasPermission(user, permission);
  return (
    <section className="kit-card" aria-labelledby={titleId} aria-busy={saving || undefined}>
      <header className="kit-card-header">
        <h3 id={titleId}>{title}</h3>
        {saving ? (
          <span className="kit-card-saving" role="status">
            {t("kit.forms.saving")}
          </span>
        ) : null}
      </header>
      {description ? <div className="kit-card-description">{description}</div> : null}
      <fieldset className="kit-card-body" disabled={!allowed}>
        {children}
      </fieldset>
      {!allowed && deniedText ? <p className="kit-card-denied">{deniedText}</p> : null}
    </section>
  );
}
