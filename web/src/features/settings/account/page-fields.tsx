// The parts of the account and business profile forms: a field with its
// label and message, and the server's words of a refusal.
import type { ReactNode } from "react";
import "./settings-pages.css";

export function Field({
  label,
  htmlFor,
  message,
  hint,
  children,
}: {
  label: string;
  htmlFor: string;
  message?: string | null;
  hint?: ReactNode;
  children: ReactNode;
}) {
  return (
    <div className="settings-pages-field">
      <label htmlFor={htmlFor}>{label}</label>
      {children}
      {message ? (
        <p className="settings-pages-error" role="alert" id={`${htmlFor}-message`}>
          {message}
        </p>
      ) : hint ? (
        <p className="settings-pages-muted">{hint}</p>
      ) : null}
    </div>
  );
}

/** The server's words of a refusal, for a toast's detail. */
export function serverWords(error: unknown): string | undefined {
  return error instanceof Error && error.message ? error.message : undefined;
}
