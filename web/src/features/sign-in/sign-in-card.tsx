// The frame of the sign-in screens and of the screens drawn like them: one
// card in the middle of the screen, with the language switch at its top on
// the screens that offer it.
import type { AriaRole, ReactNode } from "react";
import { LocaleSwitcher } from "../../platform/locale/locale-switcher";
import "./sign-in.css";

export function SignInCard({ children, languages = false, role }: { children: ReactNode; languages?: boolean; role?: AriaRole }) {
  return (
    <main className="sign-in-screen">
      <div className="sign-in-card" role={role}>
        {languages ? (
          <div className="sign-in-top">
            <LocaleSwitcher />
          </div>
        ) : null}
        {children}
      </div>
    </main>
  );
}
