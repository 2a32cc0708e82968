// The product lookup field of the stock screens: a scanned or typed barcode,
// SKU or name is looked up as a code first and then by name among the
// products that track stock; one product is handed to the screen, several
// are listed to pick from, none is said under the screen's title.
import { useId, useRef, useState, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { lookUpProduct, lookupTurns, moveHighlight, type LookupCandidate, type LookupPorts } from "../../domain/till-core/product-lookup";
import type { PickedProduct } from "../../domain/till-core/quick-stock";
import { toast } from "../notify/toast-store";
import { usePage } from "../session/page-objects";
import "./product-lookup.css";

export interface ProductLookupFieldProps {
  /** The screen's title, which heads the message when nothing matches. */
  title: string;
  /** The words of the button that submits the field. */
  addLabel: string;
  onPick: (product: PickedProduct) => void;
}

interface Choice {
  query: string;
  candidates: LookupCandidate[];
  highlighted: number;
}

function useLookupPorts(): LookupPorts {
  const { server } = usePage();
  return {
    lookupCode: (sku) => server.pos.lookupBarcode.query({ sku }),
    searchCatalogue: (input) => server.catalog.list.query(input),
  };
}

export function ProductLookupField({ title, addLabel, onPick }: ProductLookupFieldProps) {
  const { t } = useTranslation("pos");
  const ports = useLookupPorts();
  const [typed, setTyped] = useState("");
  const [choice, setChoice] = useState<Choice | null>(null);
  const turns = useRef(lookupTurns()).current;
  const listId = useId();

  const pick = (product: PickedProduct) => {
    setChoice(null);
    onPick(product);
  };

  const submit = async () => {
    const text = typed;
    if (text.trim() === "" && choice) {
      const chosen = choice.candidates[choice.highlighted];
      if (chosen) pick(chosen);
      return;
    }
    setTyped("");
    const turn = turns.start();
    const outcome = await lookUpProduct(text, ports);
    if (!outcome) return;
    // Scans come faster than their answers: each product found is handed over,
    // but only the newest lookup may open or close the list.
    const latest = turns.isLatest(turn);
    if (latest && outcome.kind !== "choose") setChoice(null);
    if (outcome.kind === "picked") onPick(outcome.product);
    else if (outcome.kind === "none") toast.error(title, t("productLookup.noMatch", { query: outcome.query }));
    else if (latest) setChoice({ query: outcome.query, candidates: outcome.candidates, highlighted: 0 });
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      void submit();
    } else if (choice && (event.key === "ArrowDown" || event.key === "ArrowUp")) {
      event.preventDefault();
      const step = event.key === "ArrowDown" ? 1 : -1;
      setChoice({ ...choice, highlighted: moveHighlight(choice.highlighted, choice.candidates.length, step) });
    } else if (choice && event.key === "Escape") {
      event.preventDefault();
      setChoice(null);
    }
  };

  return (
    <div className="product-lookup">
      <div className="product-lookup-row">
        <input
          type="search"
          autoFocus
          autoComplete="off"
          placeholder={t("productLookup.placeholder")}
          aria-label={t("productLookup.placeholder")}
          aria-controls={choice ? listId : undefined}
          aria-activedescendant={choice ? `${listId}-${choice.highlighted}` : undefined}
          value={typed}
          onChange={(event) => setTyped(event.target.value)}
          onKeyDown={onKeyDown}
        />
        <button type="button" onClick={() => void submit()}>
          {addLabel}
        </button>
      </div>
      {choice ? (
        <div className="product-lookup-choice">
          <p>{t("productLookup.several", { query: choice.query })}</p>
          <ul id={listId} role="listbox" aria-label={t("productLookup.several", { query: choice.query })}>
            {choice.candidates.map((candidate, index) => (
              <li
                key={candidate.variantId}
                id={`${listId}-${index}`}
                role="option"
                aria-selected={index === choice.highlighted}
                onMouseDown={(event) => event.preventDefault()}
                onClick={() => pick(candidate)}
              >
                <span>{candidate.productName}</span>
                <bdi>{candidate.sku}</bdi>
              </li>
            ))}
          </ul>
        </div>
      ) : null}
    </div>
  );
}
