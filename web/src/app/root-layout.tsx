// The pieces at the root of the page, outside the routes, in their order.
// The update state provider, the forced-update screens, the recovery-verifier
// watcher and the on-screen keyboard take their places here as they land.
import type { ReactNode } from "react";
import { AboutListener } from "../about/about-listener";
import { DisplaySizeKeys } from "../display-size/keys";
import { Toaster } from "../notify/toaster";
import { WindowCaption } from "../shell/caption";
import { CrashBoundary } from "./crash-screen";

export function RootLayout({ children }: { children: ReactNode }) {
  return (
    <>
      <CrashBoundary>{children}</CrashBoundary>
      <AboutListener />
      <DisplaySizeKeys />
      <Toaster />
      <WindowCaption />
    </>
  );
}
