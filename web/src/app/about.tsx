// About as the page shows it: the about feature's listener and dialog, with
// the update's section in the dialog while the till has an update state. The
// section's scripts load as the dialog first shows it, not with the page.
import { lazy, Suspense } from "react";
import { AboutListener } from "../features/about/about-listener";
import { useUpdate } from "../features/update/update-context";

const AboutUpdateSection = lazy(() =>
  import("../features/update/about-update-section").then(({ AboutUpdateSection }) => ({ default: AboutUpdateSection })),
);

export function About() {
  const update = useUpdate();
  // The section's texts may still be loading before sign-in; the rest of the dialog does not wait for them.
  const section = update ? (
    <Suspense fallback={null}>
      <AboutUpdateSection update={update} />
    </Suspense>
  ) : null;
  return <AboutListener section={section} />;
}
