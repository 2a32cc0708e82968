// The foot of a paged list: for offset paging, where the page stands and
// the way to the pages beside it (and the page size when it is the
// person's to choose); for keyset paging, "Load more" while the server has
// more.
//
//   <Pager at={offsetPage({ page, perPage, total })} total={total} onPage={(page) => setSearch({ page })} />
//   <LoadMore list={keysetList} />
import { useTranslation } from "react-i18next";
import { localeFormat } from "../../format/locale-format";
import type { KeysetList, OffsetPage } from "./paging";

export function Pager({
  at,
  total,
  onPage,
  perPageChoices,
  onPerPage,
}: {
  at: OffsetPage;
  total: number | undefined;
  onPage: (page: number) => void;
  perPageChoices?: readonly number[];
  onPerPage?: (perPage: number) => void;
}) {
  const { t } = useTranslation("admin");
  const { formatNumber } = localeFormat();
  if (total === undefined) return null;
  return (
    <nav className="kit-pager" aria-label={t("kit.lists.pager.label")}>
      {perPageChoices && onPerPage ? (
        <label>
          {t("kit.lists.pager.perPage")}{" "}
          <select value={at.limit} onChange={(event) => onPerPage(Number(event.target.value))}>
            {perPageChoices.map((size) => (
              <option key={size} value={size}>
                {formatNumber(size)}
              </option>
            ))}
          </select>
        </label>
      ) : null}
      <span role="status">
        {t("kit.lists.pager.range", { from: formatNumber(at.from), to: formatNumber(at.to), total: formatNumber(total) })}
      </span>
      <button type="button" disabled={!at.hasPrevious} onClick={() => onPage(at.page - 1)}>
        {t("kit.lists.pager.previous")}
      </button>
      <button type="button" disabled={!at.hasNext} onClick={() => onPage(at.page + 1)}>
        {t("kit.lists.pager.next")}
      </button>
    </nav>
  );
}

export function LoadMore({ list }: { list: Pick<KeysetList<unknown>, "hasMore" | "loadingMore" | "loadMore"> }) {
  const { t } = useTranslation("admin");
  if (!list.hasMore) return null;
  return (
    <button type="button" className="kit-load-more" disabled={list.loadingMore} onClick={list.loadMore}>
      {list.loadingMore ? t("kit.lists.loadingMore") : t("kit.lists.loadMore")}
    </button>
  );
}
