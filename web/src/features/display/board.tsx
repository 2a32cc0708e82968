// The waiting-room order board at "/display": the orders being prepared and
// those ready for collection, asked from the server every few seconds and
// laid out to be read from across the room.
import { useQuery } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { WifiOff } from "lucide-react";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { inLocale } from "../../platform/format/locale-format";
import { useLocale } from "../../platform/i18n/locale-store";
import { OutsideText } from "../../platform/lib/outside-text";
import { procedureKey } from "../../platform/server/query-client";
import { usePage } from "../../platform/session/page-objects";
import { windowLabel } from "../../platform/shell/platform";
import { closeWindow } from "../../platform/shell/window";
import { ensureTerminal, terminalIdentityState, type TerminalIdentity } from "../../platform/terminal/identity";
import { orderNumber, readBoard, type BoardOrder, type CustomerBoard } from "./board-answer";
import { DISPLAY_LABEL } from "../../platform/shell/open-display";
import "./board.css";

export const BOARD_POLL_MS = 5000;
export const CLOCK_MS = 15_000;
/** A store that could not be read is not an unpaired till: read it again rather than pair. */
export const IDENTITY_RETRY_MS = 5000;

/** The stored identity: undefined while it is read, null once it is known that there is none. */
function useBoardTerminal(): TerminalIdentity | null | undefined {
  const [terminal, setTerminal] = useState<TerminalIdentity | null | undefined>(undefined);
  useEffect(() => {
    let live = true;
    let retry: ReturnType<typeof setTimeout> | undefined;
    const read = async () => {
      const found = await ensureTerminal().catch(() => null);
      if (!live) return;
      if (found || !terminalIdentityState().unreadable) setTerminal(found);
      else retry = setTimeout(() => void read(), IDENTITY_RETRY_MS);
    };
    void read();
    return () => {
      live = false;
      clearTimeout(retry);
    };
  }, []);
  return terminal;
}

function useClock(): string {
  const locale = useLocale((state) => state.locale);
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const timer = setInterval(() => setNow(new Date()), CLOCK_MS);
    return () => clearInterval(timer);
  }, []);
  return inLocale(locale).formatTime(now);
}

function useEscapeLeaves(): void {
  const navigate = useNavigate();
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      if (windowLabel() === DISPLAY_LABEL) void closeWindow();
      else void navigate({ to: "/" });
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [navigate]);
}

function useBoard(paired: boolean) {
  const { server } = usePage();
  return useQuery({
    queryKey: procedureKey("restaurant.kds.customerBoard"),
    queryFn: async () => readBoard(await server.restaurant.kds.customerBoard.query()),
    enabled: paired,
    refetchInterval: BOARD_POLL_MS,
    // The board is on a second screen that rarely has the focus.
    refetchIntervalInBackground: true,
    // A failure shows at once; the next poll is the retry.
    retry: false,
    staleTime: 0,
  });
}

export function CustomerDisplayPage() {
  const { t } = useTranslation("pos");
  const navigate = useNavigate();
  const terminal = useBoardTerminal();
  const board = useBoard(Boolean(terminal));
  const clock = useClock();
  useEscapeLeaves();

  useEffect(() => {
    if (terminal === null) void navigate({ to: "/pair", replace: true });
  }, [terminal, navigate]);

  const name = board.data?.businessName || terminal?.businessName || t("display.orders");
  return (
    <main className="board">
      <header className="board-header">
        <h1 className="board-business">
          <OutsideText text={name} />
        </h1>
        {board.isError ? (
          <span className="board-reconnecting" role="status">
            <WifiOff aria-hidden="true" className="board-reconnecting-icon" />
            {t("display.reconnecting")}
          </span>
        ) : null}
        <time className="board-clock">{clock}</time>
      </header>
      {terminal && board.data ? <BoardBody board={board.data} /> : null}
    </main>
  );
}

function BoardBody({ board }: { board: CustomerBoard }) {
  const { t } = useTranslation("pos");
  if (!board.kitchenDisplayEnabled) return <p className="board-notice">{t("display.disabled")}</p>;
  if (board.orders.length === 0) return <p className="board-notice">{t("display.empty")}</p>;
  const preparing = board.orders.filter((order) => !order.isReady);
  const ready = board.orders.filter((order) => order.isReady);
  return (
    <div className="board-columns">
      <section className="board-preparing" aria-labelledby="board-preparing-title">
        <h2 id="board-preparing-title">{t("display.preparing")}</h2>
        <ul className="board-preparing-list">
          {preparing.map((order) => (
            <li key={order.id}>{orderNumber(order)}</li>
          ))}
        </ul>
      </section>
      <section className="board-ready" aria-labelledby="board-ready-title">
        <h2 id="board-ready-title">{t("display.ready")}</h2>
        {ready.length === 0 ? <p className="board-nothing-ready">{t("display.nothingReady")}</p> : <ReadyCards orders={ready} />}
      </section>
    </div>
  );
}

function ReadyCards({ orders }: { orders: BoardOrder[] }) {
  return (
    <ul className="board-ready-list">
      {orders.map((order) => (
        <li key={order.id} className="board-ready-card">
          {orderNumber(order)}
        </li>
      ))}
    </ul>
  );
}
