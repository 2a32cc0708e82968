// Around every signed-in page: the background services, the banners,
// sign-out and the lock, and the page itself inside the frame (side
// navigation, top bar with the update's ring, palette and shortcut sheet).
import { Outlet } from "@tanstack/react-router";
import { useEffect } from "react";
import { FrameLayout } from "../../features/frame/frame-layout";
import { TopBarUpdateIndicator } from "../../features/update/top-bar-update";
import { BackgroundServices } from "./background-services";
import { BusinessModeBanner } from "../../platform/session/business-mode";
import { LockScreen } from "../../features/sign-in/lock/lock-screen";
import { usePinFreshnessLock } from "../../platform/session/pin-freshness";
import { usePage } from "../../platform/session/page-objects";
import { SignOutFlow } from "../../platform/session/sign-out-flow";

/** Elements that open a context menu of their own keep the right click. */
function ownsContextMenu(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  return target.closest("input, textarea, [contenteditable=''], [contenteditable='true'], [data-context-menu]") !== null;
}

export function SignedInPage() {
  const { session } = usePage();
  const user = session((state) => state.user);
  const showLock = session((state) => state.isLocked && state.user !== null && state.lockedUserId === state.user.id);
  usePinFreshnessLock();
  useEffect(() => {
    const swallow = (event: MouseEvent) => {
      if (!ownsContextMenu(event.target)) event.preventDefault();
    };
    document.addEventListener("contextmenu", swallow);
    return () => document.removeEventListener("contextmenu", swallow);
  }, []);
  // ---- recording visited pages (recently viewed) joins here with the
  // back-office frame ----
  // The frame and the test-mode banner share the window's height (frame.css).
  return (
    <div className="signed-in-layout">
      <BackgroundServices />
      <FrameLayout update={<TopBarUpdateIndicator />}>
        <Outlet />
      </FrameLayout>
      <BusinessModeBanner />
      <SignOutFlow />
      {showLock && user ? <LockScreen user={user} /> : null}
    </div>
  );
}
