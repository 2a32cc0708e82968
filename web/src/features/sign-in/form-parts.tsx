// The pieces the sign-in forms share: the labelled e-mail and password
// fields, the form's error line and its submit button.
import type { ReactNode } from "react";

export function EmailField(props: { label: string; value: string; onChange: (value: string) => void }) {
  return (
    <label className="sign-in-field">
      <span>{props.label}</span>
      <input
        type="email"
        autoComplete="username"
        value={props.value}
        placeholder="name@example.com"
        onChange={(event) => props.onChange(event.target.value)}
      />
    </label>
  );
}

export function PasswordField(props: {
  label: string;
  autoComplete: "current-password" | "new-password";
  value: string;
  placeholder: string;
  onChange: (value: string) => void;
}) {
  return (
    <label className="sign-in-field">
      <span>{props.label}</span>
      <input
        type="password"
        autoComplete={props.autoComplete}
        value={props.value}
        placeholder={props.placeholder}
        onChange={(event) => props.onChange(event.target.value)}
      />
    </label>
  );
}

export function FormError({ error }: { error: string | null | undefined }) {
  if (!error) return null;
  return (
    <p className="sign-in-error" role="alert">
      {error}
    </p>
  );
}

export function SubmitButton({ busy, children }: { busy: boolean; children: ReactNode }) {
  return (
    <button type="submit" className="sign-in-button" disabled={busy} aria-busy={busy}>
      {children}
    </button>
  );
}
