// "Show me on these tills": a switch per paired till, changed at once on the
// page and put back when the server refuses it.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import type { MyTillTile } from "../../../../../contract/server";
import { toast } from "../../../platform/notify/toast-store";
import { usePage } from "../../../platform/session/page-objects";
import { myTilesQuery } from "./account-queries";
import { serverWords } from "./page-fields";
import { SettingsCard, SettingsRow } from "../settings-page";

function tillName(tile: MyTillTile, t: (key: string, values?: Record<string, unknown>) => string): string {
  return tile.registerName ? t("accountPage.tiles.withRegister", { label: tile.label, register: tile.registerName }) : tile.label;
}

function lockedText(tile: MyTillTile): string | null {
  if (tile.standing === "no_pin") return "accountPage.tiles.noPin";
  if (tile.standing === "refused") return "accountPage.tiles.refused";
  return tile.source === "admin" ? "accountPage.tiles.byManager" : null;
}

export function TillTiles() {
  const { t } = useTranslation("pos");
  const page = usePage();
  const queries = useQueryClient();
  const options = myTilesQuery(page.server);
  const tiles = useQuery(options);
  const change = useMutation({
    mutationFn: (input: { terminalId: string; visibility: "shown" | "hidden" }) => page.server.pos.terminals.setMyTile.mutate(input),
    meta: { ownsErrors: true },
    onMutate: (input) => {
      const before = queries.getQueryData(options.queryKey);
      queries.setQueryData(options.queryKey, (list) =>
        list?.map((tile) => (tile.terminalId === input.terminalId ? { ...tile, shown: input.visibility === "shown" } : tile)),
      );
      return { before };
    },
    onSuccess: (tile) =>
      queries.setQueryData(options.queryKey, (list) => list?.map((each) => (each.terminalId === tile.terminalId ? tile : each))),
    onError: (error, input, context) => {
      queries.setQueryData(options.queryKey, context?.before);
      const tile = context?.before?.find((each) => each.terminalId === input.terminalId);
      toast.error(t("accountPage.tiles.failed", { till: tile ? tillName(tile, t) : input.terminalId }), serverWords(error));
    },
  });
  const list = tiles.data ?? [];
  return (
    <SettingsCard title={t("accountPage.tiles.title")} description={t("accountPage.tiles.description")}>
      {tiles.isSuccess && list.length === 0 ? <p className="settings-pages-muted">{t("accountPage.tiles.none")}</p> : null}
      {tiles.isError ? <p className="settings-pages-error">{serverWords(tiles.error)}</p> : null}
      {list.map((tile) => {
        const locked = lockedText(tile);
        const id = `tile-${tile.terminalId}`;
        return (
          <SettingsRow
            key={tile.terminalId}
            title={<label htmlFor={id}>{tillName(tile, t)}</label>}
            description={locked ? t(locked) : t(tile.shown ? "accountPage.tiles.shown" : "accountPage.tiles.hidden")}
            control={
              <input
                id={id}
                type="checkbox"
                role="switch"
                className="settings-switch"
                checked={tile.shown}
                disabled={locked !== null}
                onChange={(event) => change.mutate({ terminalId: tile.terminalId, visibility: event.target.checked ? "shown" : "hidden" })}
              />
            }
          />
        );
      })}
    </SettingsCard>
  );
}
