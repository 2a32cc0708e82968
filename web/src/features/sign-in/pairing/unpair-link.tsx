// The faint "Unpair this terminal" link of the till's sign-in and register
// chooser. Its confirmation, and the outbox and unpairing it reaches, load
// when the link is pressed: the sign-in screen is drawn without them.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { useLazyPart } from "../../../platform/boot/lazy-part";
import { lazyModule } from "../../../platform/shell/lazy";
import "../sign-in.css";

const loadConfirmation = lazyModule(() => import("./unpair-confirmation"));

export function UnpairDeviceLink() {
  const { t } = useTranslation("auth");
  const [open, setOpen] = useState(false);
  const confirmation = useLazyPart(loadConfirmation, open);
  return (
    <>
      <button type="button" className="unpair-link" onClick={() => setOpen(true)}>
        {t("pairing.unpair.link")}
      </button>
      {open && confirmation ? <confirmation.UnpairConfirmation onClose={() => setOpen(false)} /> : null}
    </>
  );
}
