// The employee sale on the cart panel: "Sell to employee" for those who may
// while the business has employee sales on, the employee picker, and during
// such a sale the employee's name, "Employee prices" and a stop button.
// Selling to oneself goes through a supervisor's approval. It hears the
// in-page event that opens the picker.
import { useDebouncedValue } from "@mantine/hooks";
import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { Cart, SaleEmployee, SupervisorOverride } from "../../../../../contract/server";
import { hasPermission } from "../../../domain/account/permissions";
import { isolated, OutsideText } from "../../../platform/lib/outside-text";
import { toast } from "../../../platform/notify/toast-store";
import { toServerCallError } from "../../../domain/lib/call-error";
import { procedureKey } from "../../../platform/server/query-client";
import { usePage } from "../../../platform/session/page-objects";
import { useCartMutation } from "../../../platform/till-cart/cart-queue";
import { EMPLOYEE_SEARCH_WAIT_MS, employeeOnEnter, employeeSaleRefusal } from "../../../../../contract/rules/order-details";
import { useBusHandler } from "../../../platform/bus/use-bus";
import { OrderDialog, PickerSearch } from "./order-dialog";
import { SupervisorApproval } from "./supervisor-approval";
import "./order.css";

export interface EmployeeSaleBlockProps {
  registerId: string;
  cart: Pick<Cart, "employeeId" | "employeeName">;
}

const EMPLOYEE_SALES_FRESH_MS = 60_000;
const OWN_SALE = "EMPLOYEE_OWN_SALE";

interface SetEmployee {
  registerId: string;
  employeeId: string | null;
  override?: SupervisorOverride;
}

export function EmployeeSaleBlock({ registerId, cart }: EmployeeSaleBlockProps) {
  const { t } = useTranslation("pos");
  const { server, session } = usePage();
  const permitted = session((state) => hasPermission(state.user, "pos.sale.employee"));
  const config = useQuery({
    queryKey: procedureKey("pos.employeeSales.config"),
    queryFn: () => server.pos.employeeSales.config.query(),
    staleTime: EMPLOYEE_SALES_FRESH_MS,
  });
  const enabled = config.data?.enabled === true;
  const [picking, setPicking] = useState(false);
  const [approval, setApproval] = useState<{ employeeId: string; description: string; error: string | null } | null>(null);
  const setEmployee = useCartMutation("pos.cart.setEmployee", (input: SetEmployee) => server.pos.cart.setEmployee.mutate(input), {
    meta: { ownsErrors: true },
    onSuccess: () => setApproval(null),
    onError: (error, input) => {
      const failure = toServerCallError(error);
      if (input.override) setApproval((was) => was && { ...was, error: failure.message });
      else if (failure.data?.domainCode === OWN_SALE && input.employeeId)
        setApproval({ employeeId: input.employeeId, description: failure.message, error: null });
      else toast.error(t("order.employee.failed"), failure.message);
    },
  });
  useBusHandler("pos:sell-to-employee", () => {
    const refusal = employeeSaleRefusal(cart, enabled);
    if (!refusal) setPicking(true);
    else if (refusal.kind === "turnedOff") toast.warning(t("order.employee.refusal.turnedOff"));
    else toast.warning(t("order.employee.refusal.alreadySold", { name: isolated(refusal.name ?? t("order.employee.refusal.anEmployee")) }));
  });

  const approvalDialog = approval ? (
    <SupervisorApproval
      headline={t("order.approval.employeeOwnSale")}
      description={approval.description}
      error={approval.error}
      submitting={setEmployee.isPending}
      onApprove={(override) => setEmployee.mutate({ registerId, employeeId: approval.employeeId, override })}
      onCancel={() => setApproval(null)}
    />
  ) : null;

  if (cart.employeeId) {
    return (
      <div className="order-employee">
        <div className="order-chosen-text">
          <OutsideText text={cart.employeeName ?? t("order.employee.refusal.anEmployee")} className="order-name" />
          <span className="order-badge">{t("order.employee.prices")}</span>
        </div>
        <button type="button" className="order-button is-quiet" onClick={() => setEmployee.mutate({ registerId, employeeId: null })}>
          {t("order.employee.stop")}
        </button>
      </div>
    );
  }
  return (
    <>
      {permitted && enabled ? (
        <button type="button" className="order-select" onClick={() => setPicking(true)}>
          {t("order.employee.sell")}
        </button>
      ) : null}
      {picking ? (
        <EmployeePicker
          onClose={() => setPicking(false)}
          onPick={(employee) => {
            setPicking(false);
            setEmployee.mutate({ registerId, employeeId: employee.id });
          }}
        />
      ) : null}
      {approvalDialog}
    </>
  );
}

function EmployeePicker({ onPick, onClose }: { onPick: (employee: SaleEmployee) => void; onClose: () => void }) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const [typed, setTyped] = useState("");
  const [settled] = useDebouncedValue(typed.trim(), EMPLOYEE_SEARCH_WAIT_MS);
  const employees = useQuery({
    queryKey: procedureKey("pos.employeeSales.employees", { search: settled }),
    queryFn: () => server.pos.employeeSales.employees.query({ search: settled }),
  });
  const isSettled = settled === typed.trim() && employees.isSuccess;
  return (
    <OrderDialog title={t("order.employee.title")} onClose={onClose}>
      <p className="order-lead">{t("order.employee.lead")}</p>
      <PickerSearch
        label={t("order.employee.search")}
        value={typed}
        onChange={setTyped}
        onEnter={() => {
          const only = employeeOnEnter(employees.data, isSettled);
          if (only) onPick(only);
        }}
      />
      {employees.isError ? <p className="order-error">{toServerCallError(employees.error).message}</p> : null}
      {employees.isSuccess && employees.data.length === 0 ? (
        <p className="order-lead">{settled ? t("order.employee.noMatch") : t("order.employee.noneEnabled")}</p>
      ) : null}
      {employees.data?.length ? (
        <ul className="order-list">
          {employees.data.map((employee) => (
            <li key={employee.id}>
              <button type="button" className="order-choice" onClick={() => onPick(employee)}>
                <span className="order-choice-text">
                  <OutsideText text={employee.name} />
                  <bdi className="order-hint">{employee.employeeNumber}</bdi>
                </span>
              </button>
            </li>
          ))}
        </ul>
      ) : null}
    </OrderDialog>
  );
}
