// The least of a settings page these pages need: a heading with its
// description, cards of rows, and a field with its label and message.
import type { ReactNode } from "react";
import "./settings-pages.css";

export function SettingsPageFrame({ title, description, children }: { title: string; description?: string; children: ReactNode }) {
  return (
    <div className="settings-pages">
      <header className="settings-pages-head">
        <h1 className="page-title">{title}</h1>
        {description ? <p className="settings-pages-muted">{description}</p> : null}
      </header>
      {children}
    </div>
  );
}

export function Card({ title, description, children }: { title: string; description?: string; children: ReactNode }) {
  return (
    <section className="settings-pages-card" aria-label={title}>
      <h2 className="settings-pages-card-title">{title}</h2>
      {description ? <p className="settings-pages-muted">{description}</p> : null}
      {children}
    </section>
  );
}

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
