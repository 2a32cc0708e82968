// The "Code not found" dialog: the code is recorded once for the back
// office's list of unknown codes; a cashier who may add products at the till
// adds it as a new product, and one who may change the catalogue links it to
// a product the shop sells. After either, the code is looked up again, which
// now adds it. While the dialog is open it claims scans: a new scan closes it
// and is looked up instead. A retail code is also looked up in the shared
// catalogue, whose suggested name the cashier may take for the new product.
import { useMutation, useQuery } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { CatalogueProduct, SharedCatalogueSuggestions, SharedCodeSuggestion } from "../../../../../contract/server";
import { hasPermission } from "../../../domain/account/permissions";
import { isApprovalDismissed, useApprovalGuard, type SupervisorOverride } from "../../../platform/approval/approval-guard";
import { ChooserDialog } from "../../../platform/dialogs/chooser-dialog";
import { failureText } from "../use-cart";
import { nameIn } from "../product-names";
import { procedureKey } from "../../../platform/server/query-client";
import { useConnectivity } from "../../../platform/server/use-connectivity";
import { usePage } from "../../../platform/session/page-objects";
import { amountText, asciiDigits, isRetailCode } from "../../../domain/till-core";
import { toCents } from "../../../../../contract/rules/decimal";
import { useBusHandler } from "../../../platform/bus/use-bus";

const recorded = new Set<string>();

/** A price typed for a quick add: 1 to 7 digits, at most two decimals, above zero (Arabic digits too). */
export function quickAddPrice(text: string): string | null {
  const ascii = asciiDigits(text.trim()).replace(",", ".");
  if (!/^\d{1,7}(\.\d{1,2})?$/.test(ascii) || Number(ascii) <= 0) return null;
  return ascii;
}

/** Who suggested a name, in the cashier's words. */
function sourceText(t: (key: string) => string, field: NonNullable<SharedCodeSuggestion["fields"]["name"]>): string {
  if (field.sourceId === "merchants") return t("scanning.unknown.sourceShops");
  if (field.sourceId === "platform") return t("scanning.unknown.sourcePlatform");
  return field.sourceName ?? "";
}

/** The suggestion's name, brand and quantity on one line. */
export function suggestionLine(suggestion: SharedCodeSuggestion): string {
  const { name, brand, quantity } = suggestion.fields;
  return [name?.value, brand?.value, quantity?.value].filter((part): part is string => !!part?.trim()).join(" · ");
}

/** The shared catalogue's answer for a retail code, asked only of people who may add or view products. */
function useSuggestion(code: string, asked: boolean) {
  const { server } = usePage();
  const answer = useQuery({
    queryKey: procedureKey("catalog.sharedCatalogue.suggest", { codes: [code] }),
    queryFn: (): Promise<SharedCatalogueSuggestions> => server.catalog.sharedCatalogue.suggest.query({ codes: [code], live: true }),
    enabled: asked,
    retry: false,
  });
  const suggestion = answer.data?.suggestions.find((found) => found.code === code) ?? null;
  return { answer, suggestion };
}

function SuggestionBlock({ code, answer, suggestion }: { code: string } & ReturnType<typeof useSuggestion>) {
  const { t } = useTranslation("pos");
  if (answer.isPending && answer.fetchStatus !== "idle") return <p className="chooser-hint">{t("scanning.unknown.lookingUp")}</p>;
  if (!answer.data?.enabled) return null;
  const name = suggestion?.fields.name ?? null;
  if (suggestion && name) {
    return (
      <div className="unknown-suggestion">
        <p className="unknown-suggestion-line">{suggestionLine(suggestion)}</p>
        <p className="chooser-hint">{t("scanning.unknown.suggestedBy", { source: sourceText(t, name) })}</p>
        {name.basis === "reference" && name.attribution ? <p className="chooser-hint">{name.attribution}</p> : null}
      </div>
    );
  }
  return (
    <p className="chooser-hint">
      {answer.data.unchecked.includes(code) ? t("scanning.unknown.couldNotCheck") : t("scanning.unknown.nobodyKnows")}
    </p>
  );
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
  const maySeeSuggestions = mayAdd || hasPermission(user, "admin.catalog.view");
  const suggested = useSuggestion(code, !offline && maySeeSuggestions && isRetailCode(code));

  // It waits for the next scan: the code scanned again, or another one, is looked up again.
  useBusHandler("pos:next-scan", ({ code: scanned }) => {
    onClose();
    onLookAgain(scanned);
  });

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
        suggestion={suggested.suggestion}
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
      <SuggestionBlock code={code} {...suggested} />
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
  suggestion,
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
  suggestion: SharedCodeSuggestion | null;
  ceiling: string | null;
  needsPin: boolean;
  onBack: () => void;
  onDone: () => void;
  onClose: () => void;
}) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const suggestedName = suggestion?.fields.name ?? null;
  const [name, setName] = useState(suggestedName?.value ?? "");
  const [price, setPrice] = useState("");
  const [error, setError] = useState<string | null>(null);
  const priceUsd = quickAddPrice(price);
  const overCeiling = priceUsd !== null && ceiling !== null && toCents(priceUsd, "amount") > toCents(ceiling, "amount");
  const add = useMutation({
    mutationFn: (input: { name: string; priceUsd: string; override?: SupervisorOverride }) =>
      server.pos.unknownScans.quickAdd.mutate({ registerId, code, ...input }),
    meta: { ownsErrors: true },
  });
  const what = t("scanning.unknown.approvalWhat", { name: name.trim(), price: priceUsd ? amountText(priceUsd, "USD") : "" });
  const guard = useApprovalGuard((input: { name: string; priceUsd: string; override?: SupervisorOverride }) => add.mutateAsync(input), {
    headline: t("scanning.unknown.approvalHeadline"),
    ownRefusals: { SUPERVISOR_APPROVAL_REQUIRED: what },
  });
  // A second press while the first is on its way adds nothing more.
  const sending = useRef(false);
  const send = (input: { name: string; priceUsd: string }) => {
    if (sending.current) return;
    sending.current = true;
    setError(null);
    guard
      .run(input)
      .then(onDone, (failure: unknown) => {
        if (!isApprovalDismissed(failure)) setError(failureText(failure));
      })
      .finally(() => {
        sending.current = false;
      });
  };
  const others = (suggestion?.candidates ?? [])
    .map((candidate) => candidate.name.trim())
    .filter((other, at, all) => other !== "" && other !== suggestedName?.value && all.indexOf(other) === at)
    .slice(0, 3);
  const nameIsSuggested = suggestedName !== null && name.trim() === suggestedName.value.trim();
  // What is wrong with the fields shows once "Add and sell" was pressed, not while typing.
  const [tried, setTried] = useState(false);
  const nameProblem =
    name.trim() === "" ? "scanning.unknown.nameMissing" : isRetailCode(name.trim()) ? "scanning.unknown.nameIsCode" : null;
  const submit = () => {
    // A scan that landed in a field is a new code to look up, not a name or a price.
    const landed = [name.trim(), price.trim()].find((value) => isRetailCode(value) && value !== code);
    if (landed) {
      onClose();
      onLookUp(landed);
      return;
    }
    setTried(true);
    if (nameProblem !== null || priceUsd === null || overCeiling) return;
    send({ name: name.trim(), priceUsd });
  };
  // The supervisor's dialog stands in for this one while it asks; what was typed stays.
  if (guard.pending) return <>{guard.dialog}</>;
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
        <input
          value={name}
          maxLength={200}
          aria-invalid={tried && nameProblem !== null}
          onChange={(event) => setName(event.target.value)}
        />
      </label>
      {tried && nameProblem ? <p className="chooser-error">{t(nameProblem)}</p> : null}
      {nameIsSuggested && suggestedName ? (
        <p className="chooser-hint">
          {t("scanning.unknown.suggestedBy", { source: sourceText(t, suggestedName) })}
          {suggestedName.support ? ` · ${t("scanning.unknown.shops", { count: suggestedName.support })}` : ""}
        </p>
      ) : null}
      {others.length > 0 ? (
        <div className="unknown-other-names" role="group" aria-label={t("scanning.unknown.otherNames")}>
          <span className="chooser-hint">{t("scanning.unknown.otherNames")}</span>
          {others.map((other) => (
            <button key={other} type="button" className="chip" aria-pressed={name.trim() === other} onClick={() => setName(other)}>
              {other}
            </button>
          ))}
        </div>
      ) : null}
      <label className="chooser-field">
        <span>{t("sale.unknown.price")}</span>
        <input
          inputMode="decimal"
          value={price}
          aria-invalid={(tried || price !== "") && (priceUsd === null || overCeiling)}
          onChange={(event) => setPrice(event.target.value)}
        />
      </label>
      {tried && priceUsd === null ? <p className="chooser-error">{t("scanning.unknown.priceInvalid")}</p> : null}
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

/**
 * What a code can be linked to: each variant, named by its product and,
 * when the product has several, by its attributes, since a code belongs to
 * one size or colour and not to the product as a whole.
 */
export function linkChoices(products: readonly CatalogueProduct[], nameOf: (product: CatalogueProduct) => string) {
  return products.flatMap((product) =>
    product.variants.map((variant) => {
      const attributes = Object.values(variant.attributes ?? {}).filter((value) => value.trim() !== "");
      const label =
        product.variants.length > 1 && attributes.length > 0 ? `${nameOf(product)} (${attributes.join(" / ")})` : nameOf(product);
      return { variantId: variant.id, label };
    }),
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
  const [variantId, setVariantId] = useState<string | null>(null);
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
  const choices = linkChoices(found.data?.items ?? [], (product) => nameIn(i18n.language, product));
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
            onClick={() => variantId && !link.isPending && link.mutate(variantId)}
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
      {variantId === null ? <p className="chooser-hint">{t("scanning.unknown.chooseProduct")}</p> : null}
      {found.isFetching ? <p>{t("sale.chooser.loading")}</p> : null}
      {found.isSuccess && found.data.items.length === 0 ? <p>{t("sale.unknown.noProduct")}</p> : null}
      <ul className="link-results">
        {choices.map((choice) => (
          <li key={choice.variantId}>
            <button type="button" aria-pressed={variantId === choice.variantId} onClick={() => setVariantId(choice.variantId)}>
              {choice.label}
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
