// The cluster crumb of the top bar: the cluster the page lies in, and, when
// the item has two clusters or more with tabs this person may see, a menu of
// those tabs by cluster, the current one marked.
import { useTranslation } from "react-i18next";
import { useModuleCheck } from "../../../platform/access/modules";
import { usePage } from "../../../platform/session/page-objects";
import { ClusterMenu } from "../cluster-menu";
import { clusterSections, type TopBarCrumb } from "./crumbs";

/** A cluster crumb: plain text unless the item has two clusters or more with tabs this person may see. */
export function ClusterSwitcher({ crumb, path }: { crumb: TopBarCrumb; path: string }) {
  const { t } = useTranslation("pos");
  const user = usePage().session((state) => state.user);
  const moduleOn = useModuleCheck();
  const sections = crumb.cluster ? clusterSections(crumb.cluster.itemPath, user, moduleOn) : [];
  const label = t(crumb.labelKey);
  if (sections.length < 2) return <span>{label}</span>;
  return (
    <ClusterMenu
      sections={sections}
      path={path}
      label={t("frame.topBar.clusterMenu", { item: label })}
      button={label}
      buttonClassName="top-bar-cluster"
    />
  );
}
