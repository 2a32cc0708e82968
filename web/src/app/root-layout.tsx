// The pieces at the root of the page, outside the routes, in their order.
// The update state provider and the forced-update screens take their places
// here as they land.
import type { ReactNode } from "react";
import { AboutListener } from "../about/about-listener";
import { DisplaySizeKeys } from "../display-size/keys";
import { Toaster } from "../notify/toaster";
import { OnScreenKeyboard } from "../osk/onscreen-keyboard";
import { SessionRoot } from "../session/session-root";
import { WindowCaption } from "../shell/caption";
import { CrashBoundary } from "./crash-screen";

export function RootLayout({ children }: { children: ReactNode }) {
  return (
    <>
      <CrashBoundary>{children}</CrashBoundary>
      <SessionRoot />
      <AboutListener />
      <DisplaySizeKeys />
      <OnScreenKeyboard />
      <Toaster />
      <WindowCaption />
    </>
  );
}
