// The About dialog: the product mark, the product's name, the built-in
// version and build, the maker, and below a rule the section it is handed
// (the update's, while the till has an update state). It opens on the
// in-page About event and only inside the till's desktop shell; a browser
// tab has no About.
import { Divider, Modal } from "@mantine/core";
import "@mantine/core/styles/Paper.css";
import "@mantine/core/styles/Overlay.css";
import "@mantine/core/styles/CloseButton.css";
import "@mantine/core/styles/ModalBase.css";
import "@mantine/core/styles/Divider.css";
import "@mantine/core/styles/Modal.css";
import { useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { MAKER_NAME, ProductMark } from "../../platform/brand/product-mark";
import { APP_VERSION, BUILD_ID } from "../../platform/config/build";
import { isDesktop } from "../../platform/shell/platform";
import { bus } from "../../platform/bus/bus";
import { ComponentLibrary } from "../../platform/theme/component-library";
import "./about-dialog.css";

export const PRODUCT_NAME = "Tivra";

/** Opens on the About event while the page runs in the shell; the event is ignored in a browser. */
export function useAboutOpen(openAtStart = false): [boolean, () => void] {
  const [opened, setOpened] = useState(openAtStart);
  useEffect(() => {
    return bus.register("about:open", () => {
      if (isDesktop()) setOpened(true);
    });
  }, []);
  return [opened, () => setOpened(false)];
}

export function AboutDialog({
  version = APP_VERSION,
  build = BUILD_ID,
  openAtStart = false,
  section = null,
}: {
  version?: string;
  build?: string;
  /** Mounted by the event that opens it, so it starts open. */
  openAtStart?: boolean;
  /** Shown below the maker, after a rule; none leaves the rule out too. */
  section?: ReactNode;
}) {
  const { t } = useTranslation("nav");
  const [opened, close] = useAboutOpen(openAtStart);
  return (
    <ComponentLibrary>
      <Modal.Root opened={opened} onClose={close} centered size="sm">
        <Modal.Overlay />
        <Modal.Content>
          <Modal.Header className="about-header">
            <Modal.CloseButton aria-label={t("aboutDialog.close")} />
          </Modal.Header>
          <Modal.Body className="about-body">
            <ProductMark stacked hideText />
            <Modal.Title className="about-title">{PRODUCT_NAME}</Modal.Title>
            <p className="about-version">
              {build ? t("aboutDialog.versionWithBuild", { version, build }) : t("aboutDialog.version", { version })}
            </p>
            <p className="about-maker">{t("aboutDialog.by", { maker: MAKER_NAME })}</p>
            {section ? (
              <>
                <Divider className="about-rule" />
                {section}
              </>
            ) : null}
          </Modal.Body>
        </Modal.Content>
      </Modal.Root>
    </ComponentLibrary>
  );
}
