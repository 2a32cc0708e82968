// The server's request that this till update, at the root of the page: a
// refused version gets the blocking update screen, a requirement with a
// deadline the banner. The screens load only when the server asks.
import { Suspense } from "react";
import { useLazyPart } from "../boot/lazy-part";
import { lazyModule } from "../shell/lazy";
import { useUpdateRequirement } from "../server/update-requirement";

const loadScreens = lazyModule(() => import("./requirement-screens"));

export function UpdateRequirementHost() {
  const requirement = useUpdateRequirement((state) => state.requirement);
  const refused = useUpdateRequirement((state) => state.refused);
  const screens = useLazyPart(loadScreens, refused || requirement !== null);
  if (!screens || (!refused && !requirement)) return null;
  return (
    <Suspense fallback={null}>
      <screens.RequirementScreens requirement={requirement} refused={refused} />
    </Suspense>
  );
}
