// The pages the frame draws around: those of the till's, the back office's,
// the settings' and the self-service areas. The landing, the register
// chooser and the no-access page stand on their own.
import { BACK_OFFICE_PATHS, SELF_SERVICE_PATHS, SETTINGS_PATHS, TILL_PATHS } from "../../platform/navigation/paths";
import { pathIsWithin } from "../../platform/navigation/till-navigation";

const AREA_BASES = [...TILL_PATHS, ...SELF_SERVICE_PATHS, ...BACK_OFFICE_PATHS, ...SETTINGS_PATHS, "/settings"]
  .map((path) => path.replace(/\/\$[^/]+.*$/, ""))
  .filter((path, index, all) => path !== "" && all.indexOf(path) === index);

export function framedPath(path: string): boolean {
  return AREA_BASES.some((base) => pathIsWithin(path, base));
}
