// The pieces at the root of the page, outside the routes, in their order.
// The update state wraps them all, pairing and sign-in included, and holds
// the screens of a refused version, which block every screen; its scripts
// load once the first screen is drawn.
import type { ReactNode } from "react";
import { useFirstScreenShown } from "./boot/first-screen";
import { About } from "./about";
import { DisplaySizeKeys } from "../features/display/size/keys";
import { Toaster } from "../platform/notify/toaster";
import { OnScreenKeyboard } from "../features/frame/osk/onscreen-keyboard";
import { usePage } from "../platform/session/page-objects";
import { SessionRoot } from "./session/session-root";
import { WindowCaption } from "../platform/shell/caption";
import { UpdateProvider } from "../features/update/update-provider";
import { CrashBoundary } from "./crash-screen";

export function RootLayout({ children }: { children: ReactNode }) {
  const { errors } = usePage();
  const shown = useFirstScreenShown();
  return (
    <UpdateProvider start={shown}>
      <CrashBoundary errors={errors}>{children}</CrashBoundary>
      <SessionRoot />
      <About />
      <DisplaySizeKeys />
      <OnScreenKeyboard />
      <Toaster />
      <WindowCaption />
    </UpdateProvider>
  );
}
