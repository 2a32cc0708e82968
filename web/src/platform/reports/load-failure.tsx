// A report that could not be loaded: the shared permission notice when the
// server refused it for a right the person lacks, else the report's own
// sentence with the server's message.
import { useTranslation } from "react-i18next";
import { errorCode, toServerCallError } from "../../domain/lib/call-error";

export function LoadFailure({ error, sentence }: { error: unknown; sentence: (message: string) => string }) {
  const { t } = useTranslation("admin");
  const text = errorCode(error) === "FORBIDDEN" ? t("permissions.denied.unnamed") : sentence(toServerCallError(error).message);
  return (
    <p className="report-error" role="alert">
      {text}
    </p>
  );
}
