// The pieces at the root of the page, outside the routes, in their order.
// The update state provider, the forced-update screens and the on-screen
// keyboard take their places here as they land.
import type { ReactNode } from "react";
import { AboutListener } from "../about/about-listener";
import { DisplaySizeKeys } from "../display-size/keys";
import { Toaster } from "../notify/toaster";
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
      <Toaster />
      <WindowCaption />
    </>
  );
}
