// The people of this till as tiles; a chosen tile asks for its PIN.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import type { Tile } from "../../../../contract/server";
import { useLazyPart } from "../../platform/boot/lazy-part";
import { initials } from "../../platform/lib/initials";
import { cleanOutsideText, isolated, OutsideText } from "../../platform/lib/outside-text";
import { usePage } from "../../platform/session/page-objects";
import { lazyModule } from "../../platform/shell/lazy";
import { failureText } from "./sign-in-answer";

// The PIN step loads while the tiles are shown, so it is there by the time
// one is chosen; the tiles are drawn without waiting for it.
const loadTilePin = lazyModule(() => import("./tile-pin"));

/** A tile's initials, of the name as shown; "?" for a name with none. */
const tileInitials = (name: string) => initials(cleanOutsideText(name)) || "?";

type Listing = { state: "loading" } | { state: "failed"; message: string } | { state: "ready"; tiles: Tile[] };

export function TilesMode({ onEmailPin, onEmailPassword }: { onEmailPin(): void; onEmailPassword(): void }) {
  const { server } = usePage();
  const { t } = useTranslation("auth");
  const [listing, setListing] = useState<Listing>({ state: "loading" });
  const [chosen, setChosen] = useState<Tile | null>(null);
  const [removeError, setRemoveError] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    server.auth.posTerminalUsers.query().then(
      (tiles) => live && setListing({ state: "ready", tiles: Array.isArray(tiles) ? tiles : [] }),
      (error) => live && setListing({ state: "failed", message: failureText(error) }),
    );
    return () => {
      live = false;
    };
  }, [server]);

  const tilePin = useLazyPart(loadTilePin);
  if (chosen && tilePin) return <tilePin.TilePin tile={chosen} initials={tileInitials(chosen.name)} onBack={() => setChosen(null)} />;

  const remove = async (tile: Tile) => {
    setRemoveError(null);
    try {
      await server.auth.posTerminalForgetTile.mutate({ accountId: tile.id });
      setListing((now) => (now.state === "ready" ? { state: "ready", tiles: now.tiles.filter((one) => one.id !== tile.id) } : now));
    } catch {
      setRemoveError(t("signIn.tiles.removeFailed", { name: isolated(tile.name) }));
    }
  };

  return (
    <div className="sign-in-form">
      <h2 className="sign-in-subtitle">{t("signIn.tiles.title")}</h2>
      {listing.state === "loading" ? <p className="sign-in-lead">{t("signIn.tiles.loading")}</p> : null}
      {listing.state === "failed" ? (
        <p className="sign-in-error" role="alert">
          {t("signIn.tiles.failed", { message: listing.message })}
        </p>
      ) : null}
      {listing.state === "ready" && listing.tiles.length === 0 ? <p className="sign-in-lead">{t("signIn.tiles.empty")}</p> : null}
      {listing.state === "ready" && listing.tiles.length > 0 ? (
        <ul className="sign-in-tiles">
          {listing.tiles.map((tile) => (
            <li key={tile.id} className="sign-in-tile">
              <button type="button" className="sign-in-tile-choose" onClick={() => setChosen(tile)}>
                <span className="sign-in-initials" aria-hidden="true">
                  {tileInitials(tile.name)}
                </span>
                <OutsideText text={tile.name} className="is-two-lines" />
              </button>
              {tile.removable ? (
                <button
                  type="button"
                  className="sign-in-tile-remove"
                  aria-label={t("signIn.tiles.remove", { name: isolated(tile.name) })}
                  onClick={() => void remove(tile)}
                >
                  ×
                </button>
              ) : null}
            </li>
          ))}
        </ul>
      ) : null}
      {removeError ? (
        <p className="sign-in-error" role="alert">
          {removeError}
        </p>
      ) : null}
      <button type="button" className="sign-in-link" onClick={onEmailPin}>
        {t("signIn.tiles.notListed")}
      </button>
      <button type="button" className="sign-in-link" onClick={onEmailPassword}>
        {t("signIn.tiles.withEmail")}
      </button>
    </div>
  );
}
