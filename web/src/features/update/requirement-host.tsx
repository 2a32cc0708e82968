// The server's request that this till update, at the root of the page: a
// refused version gets the blocking update screen, a requirement with a
// deadline the banner. The screens load only when the server asks, and the
// request's store joins as the server client does, outside the first screen.
import { useLazyPart } from "../../platform/boot/lazy-part";
import { i18n } from "../../platform/i18n";
import { lazyModule } from "../../platform/shell/lazy";

const loadRequirement = lazyModule(() => import("../../platform/server/update-requirement"));
// The screens' texts are in before they draw: the server may ask before sign-in.
const loadScreens = lazyModule(() =>
  Promise.all([import("./requirement-screens"), i18n.loadNamespaces("pos")]).then(([screens]) => screens),
);

type RequirementStore = Awaited<ReturnType<typeof loadRequirement>>["useUpdateRequirement"];

export function UpdateRequirementHost() {
  const requirement = useLazyPart(loadRequirement);
  return requirement ? <RequirementFollower store={requirement.useUpdateRequirement} /> : null;
}

function RequirementFollower({ store }: { store: RequirementStore }) {
  const requirement = store((state) => state.requirement);
  const refused = store((state) => state.refused);
  const screens = useLazyPart(loadScreens, refused || requirement !== null);
  if (!screens || (!refused && !requirement)) return null;
  return <screens.RequirementScreens requirement={requirement} refused={refused} />;
}
