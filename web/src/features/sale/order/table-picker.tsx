// The table picker of a dine-in order: the business's areas and their
// tables; a table with another open order cannot be taken, the order's own
// table is ringed.
import { useQuery } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import type { TableArea } from "../../../../../contract/server";
import { OutsideText } from "../../../platform/lib/outside-text";
import { procedureKey } from "../../../platform/server/query-client";
import { usePage } from "../../../platform/session/page-objects";
import { OrderDialog } from "./order-dialog";

export interface TablePickerProps {
  currentTableId: string | null;
  onPick: (tableId: string) => void;
  onClose: () => void;
}

export function TablePicker({ currentTableId, onPick, onClose }: TablePickerProps) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const areas = useQuery({
    queryKey: procedureKey("restaurant.tables.areaList"),
    queryFn: () => server.restaurant.tables.areaList.query(),
  });
  return (
    <OrderDialog title={t("order.tables.title")} onClose={onClose}>
      <p className="order-lead">{t("order.tables.lead")}</p>
      {areas.isPending ? <p className="order-lead">{t("order.tables.loading")}</p> : null}
      {areas.isError ? <p className="order-error">{areas.error.message}</p> : null}
      {areas.isSuccess && areas.data.length === 0 ? <p className="order-lead">{t("order.tables.none")}</p> : null}
      {areas.data?.map((area) => (
        <AreaTables key={area.id} area={area} currentTableId={currentTableId} onPick={onPick} />
      ))}
    </OrderDialog>
  );
}

function AreaTables({ area, currentTableId, onPick }: { area: TableArea; currentTableId: string | null; onPick: (id: string) => void }) {
  const { server } = usePage();
  const tables = useQuery({
    queryKey: procedureKey("restaurant.tables.tableList", { areaId: area.id }),
    queryFn: () => server.restaurant.tables.tableList.query({ areaId: area.id }),
  });
  return (
    <section className="order-area">
      <h3>
        <OutsideText text={area.name} />
      </h3>
      {tables.isError ? <p className="order-error">{tables.error.message}</p> : null}
      <div className="order-tables">
        {tables.data?.map((table) => {
          const own = table.id === currentTableId;
          return (
            <button
              key={table.id}
              type="button"
              className="order-table"
              aria-current={own ? "true" : undefined}
              disabled={table.hasOpenOrder && !own}
              onClick={() => onPick(table.id)}
            >
              <OutsideText text={table.name} />
            </button>
          );
        })}
      </div>
    </section>
  );
}
