// The "Code not found" dialog: the code is recorded once for the back
// office's list of unknown codes; a cashier who may add products at the till
// adds it as a new product, and one who may change the catalogue links it to
// a product the shop sells. After either, the code is looked up again, which
// now adds it. While the dialog is open it claims scans: a new scan closes it
// and is looked up instead.
import { useMutation, useQuery } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import type { CatalogueProduct } from "../../../contract/server";
import { hasPermission } from "../access/permissions";
import { ChooserDialog } from "../choosers/chooser-dialog";
import { failureText } from "../sale/use-cart";
import { nameIn } from "../sale/product-names";
import { procedureKey } from "../server/query-client";
import { useConnectivity } from "../server/use-connectivity";
import { usePage } from "../session/page-objects";
import { asciiDigits, isRetailCode, toCents } from "../till-core";
import { scanClaim } from "./scan-listener";

const recorded = new Set<string>();

/** A price typed for a quick add: 1 to 7 digits, at most two decimals, above zero (Arabic digits too). */
export function quickAddPrice(text: string): string | null {
  const ascii = asciiDigits(text.trim()).replace(",", ".");
  if (!/^\d{1,7}(\.\d{1,2})?$/.test(ascii) || Number(ascii) <= 0) return null;
  return ascii;
}

export function UnknownCodeDialog({
  code,
  registerId,
  onLookAgain,
  onClose,
}: {
  code: string;
  registerId: string;
  /** Looks a code up again: this one after it was added or linked, or a new scan. */
  onLookAgain: (code: string) => void;
  onClose: () => void;
}) {
  const { t } = useTranslation("pos");
  const { server, session } = usePage();
  const user = session((state) => state.user);
  const offline = useConnectivity().status === "disconnected";
  const [step, setStep] = useState<"start" | "add" | "link">("start");
  const [wasRecorded, setWasRecorded] = useState(false);
  const mayAdd = hasPermission(user, "pos.product.quick_add");
  const mayLink = hasPermission(user, "admin.catalog.update");

  useEffect(
    () =>
      scanClaim.claim((scanned) => {
        onClose();
        onLookAgain(scanned);
        return true;
      }),
    [onClose, onLookAgain],
  );

  useEffect(() => {
    if (offline || recorded.has(code)) return;
    recorded.add(code);
    server.pos.unknownScans.record.mutate({ code, registerId }).then(
      (answer) => setWasRecorded(answer.recorded),
      () => {},
    );
  }, [code, offline, registerId, server]);

  const standing = useQuery({
    queryKey: procedureKey("pos.unknownScans.quickAddAvailable", { registerId }),
    queryFn: () => server.pos.unknownScans.quickAddAvailable.query({ registerId }),
    enabled: mayAdd && !offline,
  });
  const done = () => {
    onClose();
    onLookAgain(code);
  };
  const title = t("sale.unknown.title");
  const description = t("sale.scan.notFound", { sku: code });
  if (offline) {
    return (
      <ChooserDialog
        title={title}
        description={description}
        onClose={onClose}
        footer={
          <button type="button" className="chooser-primary" onClick={onClose}>
            {t("sale.chooser.close")}
          </button>
        }
      >
        <p>{t("sale.unknown.offline")}</p>
      </ChooserDialog>
    );
  }
  if (step === "add")
    return (
      <QuickAdd
        onLookUp={onLookAgain}
        code={code}
        registerId={registerId}
        ceiling={standing.data?.maxPriceUsd ?? null}
        needsPin={standing.data?.requireManagerPin ?? false}
        onBack={() => setStep("start")}
        onDone={done}
        onClose={onClose}
      />
    );
  if (step === "link")
    return <LinkCode code={code} registerId={registerId} onBack={() => setStep("start")} onDone={done} onClose={onClose} />;
  const canQuickAdd = mayAdd && standing.data?.available === true;
  return (
    <ChooserDialog
      title={title}
      description={description}
      onClose={onClose}
      footer={
        <>
          <button type="button" className="chooser-secondary" onClick={onClose}>
            {t("sale.chooser.close")}
          </button>
          {mayLink ? (
            <button type="button" className="chooser-secondary" onClick={() => setStep("link")}>
              {t("sale.unknown.link")}
            </button>
          ) : null}
          {canQuickAdd ? (
            <button type="button" className="chooser-primary" onClick={() => setStep("add")}>
              {t("sale.unknown.add")}
            </button>
          ) : null}
        </>
      }
    >
      {wasRecorded ? <p>{t("sale.unknown.recorded")}</p> : null}
      {mayAdd && standing.data?.available === false ? (
        <p className="chooser-warning">
          {t("sale.unknown.switchedOff", {
            path: [t("sale.unknown.pathStore"), t("sale.unknown.pathRegisters")].join(" › "),
            setting: t("sale.unknown.setting"),
          })}
        </p>
      ) : null}
      {!mayAdd && !mayLink ? <p>{t("sale.unknown.tellBackOffice")}</p> : null}
    </ChooserDialog>
  );
}

function QuickAdd({
  code,
  registerId,
  ceiling,
  needsPin,
  onBack,
  onDone,
  onClose,
  onLookUp,
}: {
  onLookUp: (code: string) => void;
  code: string;
  registerId: string;
  ceiling: string | null;
  needsPin: boolean;
  onBack: () => void;
  onDone: () => void;
  onClose: () => void;
}) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const [name, setName] = useState("");
  const [price, setPrice] = useState("");
  const [error, setError] = useState<string | null>(null);
  const priceUsd = quickAddPrice(price);
  const overCeiling = priceUsd !== null && ceiling !== null && toCents(priceUsd, "amount") > toCents(ceiling, "amount");
  const add = useMutation({
    mutationFn: (input: { name: string; priceUsd: string }) => server.pos.unknownScans.quickAdd.mutate({ registerId, code, ...input }),
    meta: { ownsErrors: true },
    onSuccess: onDone,
    onError: (failure) => setError(failureText(failure)),
  });
  const submit = () => {
    // A scan that landed in a field is a new code to look up, not a name or a price.
    const landed = [name.trim(), price.trim()].find((value) => isRetailCode(value) && value !== code);
    if (landed) {
      onClose();
      onLookUp(landed);
      return;
    }
    if (name.trim() === "" || isRetailCode(name.trim()) || priceUsd === null || overCeiling) return;
    add.mutate({ name: name.trim(), priceUsd });
  };
  return (
    <ChooserDialog
      title={t("sale.unknown.title")}
      description={t("sale.scan.notFound", { sku: code })}
      onClose={onClose}
      footer={
        <>
          <button type="button" className="chooser-secondary" onClick={onBack}>
            {t("sale.unknown.back")}
          </button>
          <button type="button" className="chooser-primary" disabled={add.isPending} onClick={submit}>
            {t("sale.unknown.addAndSell")}
          </button>
        </>
      }
    >
      <label className="chooser-field">
        <span>{t("sale.unknown.name")}</span>
        <input value={name} maxLength={200} onChange={(event) => setName(event.target.value)} />
      </label>
      <label className="chooser-field">
        <span>{t("sale.unknown.price")}</span>
        <input
          inputMode="decimal"
          value={price}
          aria-invalid={price !== "" && (priceUsd === null || overCeiling)}
          onChange={(event) => setPrice(event.target.value)}
        />
      </label>
      {ceiling ? <p className={overCeiling ? "chooser-error" : "chooser-hint"}>{t("sale.unknown.ceiling", { price: ceiling })}</p> : null}
      {needsPin ? <p className="chooser-hint">{t("sale.unknown.needsPin")}</p> : null}
      <p className="chooser-hint">{t("sale.unknown.hint")}</p>
      {error ? (
        <p className="chooser-error" role="alert">
          {error}
        </p>
      ) : null}
    </ChooserDialog>
  );
}

function LinkCode({
  code,
  registerId,
  onBack,
  onDone,
  onClose,
}: {
  code: string;
  registerId: string;
  onBack: () => void;
  onDone: () => void;
  onClose: () => void;
}) {
  const { t, i18n } = useTranslation("pos");
  const { server } = usePage();
  const [search, setSearch] = useState("");
  const [chosen, setChosen] = useState<CatalogueProduct | null>(null);
  const [error, setError] = useState<string | null>(null);
  const found = useQuery({
    queryKey: procedureKey("catalog.list", { linkSearch: search, registerId }),
    queryFn: () => server.catalog.list.query({ paging: "keyset", limit: 20, search, status: "active", registerId }),
    enabled: search.trim().length > 0,
  });
  const link = useMutation({
    mutationFn: (variantId: string) => server.pos.unknownScans.link.mutate({ code, variantId }),
    meta: { ownsErrors: true },
    onSuccess: onDone,
    onError: (failure) => setError(failureText(failure)),
  });
  const variantId = chosen?.variants[0]?.id ?? null;
  return (
    <ChooserDialog
      title={t("sale.unknown.title")}
      description={t("sale.scan.notFound", { sku: code })}
      onClose={onClose}
      footer={
        <>
          <button type="button" className="chooser-secondary" onClick={onBack}>
            {t("sale.unknown.back")}
          </button>
          <button
            type="button"
            className="chooser-primary"
            disabled={!variantId || link.isPending}
            onClick={() => variantId && link.mutate(variantId)}
          >
            {t("sale.unknown.linkAndSell")}
          </button>
        </>
      }
    >
      <label className="chooser-field">
        <span>{t("sale.unknown.product")}</span>
        <input placeholder={t("sale.unknown.searchProduct")} value={search} onChange={(event) => setSearch(event.target.value)} />
      </label>
      {found.isFetching ? <p>{t("sale.chooser.loading")}</p> : null}
      {found.isSuccess && found.data.items.length === 0 ? <p>{t("sale.unknown.noProduct")}</p> : null}
      <ul className="link-results">
        {(found.data?.items ?? []).map((product) => (
          <li key={product.id}>
            <button type="button" aria-pressed={chosen?.id === product.id} onClick={() => setChosen(product)}>
              {nameIn(i18n.language, product)}
            </button>
          </li>
        ))}
      </ul>
      {error ? (
        <p className="chooser-error" role="alert">
          {error}
        </p>
      ) : null}
    </ChooserDialog>
  );
}
