// A chosen tile's PIN step: the person's initials and name, the PIN pad,
// and the sign-in the PIN completes.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { Tile } from "../../../../contract/server";
import { OutsideText } from "../../platform/lib/outside-text";
import { usePage } from "../../platform/session/page-objects";
import { completePinSignIn } from "../../platform/session/pin-sign-in";
import { PinPad } from "./pin-pad/pin-pad";
import { failureText } from "./sign-in-answer";

export function TilePin({ tile, initials, onBack }: { tile: Tile; initials: string; onBack(): void }) {
  const { server, session } = usePage();
  const { t } = useTranslation("auth");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const submit = async (pin: string) => {
    setBusy(true);
    setError(null);
    try {
      const answer = await server.auth.posTerminalPinLogin.mutate({ accountId: tile.id, pin });
      await completePinSignIn(session, answer, pin);
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="sign-in-form has-pin-pad">
      <div className="sign-in-side">
        <span className="sign-in-initials is-large" aria-hidden="true">
          {initials}
        </span>
        <h2 className="sign-in-subtitle">
          <OutsideText text={tile.name} />
        </h2>
        <p className="sign-in-lead">{t("signIn.tiles.enterPin")}</p>
        <button type="button" className="sign-in-link" onClick={onBack}>
          {t("signIn.backToUsers")}
        </button>
      </div>
      <PinPad length={tile.pinLength ?? 4} onSubmit={(pin) => void submit(pin)} busy={busy} error={error} />
    </div>
  );
}
