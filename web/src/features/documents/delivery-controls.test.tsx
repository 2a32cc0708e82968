import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import type { ReactElement } from "react";
import type { DeliveryRecord } from "../../../../contract/server";
import { ServerCallError } from "../../domain/lib/call-error";
import { resetToastsForTests, useToasts } from "../../platform/notify/toast-store";
import { pageObjects, PageObjectsProvider, type PageObjects } from "../../platform/session/page-objects";
import { useSessionStore } from "../../platform/session/session-store";
import { DeliveryControl, SentCell, useDeliverySummaries, WhatsAppSendButton } from "./delivery-controls";
import { RemotePrintButton } from "./remote-print-button";

const invoice = { documentType: "sales_invoice", documentId: "inv_7" } as const;

function record(overrides: Partial<DeliveryRecord>): DeliveryRecord {
  return {
    id: "dr_1",
    channel: "hand_delivery",
    verification: "asserted",
    occurredAt: new Date(2026, 11, 14, 10, 0),
    recordedAt: new Date(2026, 11, 14, 10, 5),
    recipient: null,
    note: null,
    reversed: false,
    reversesId: null,
    reversalReason: null,
    ...overrides,
  };
}

/** The documents' procedures of the server, each a mock a test may change. */
function standIn() {
  return {
    documents: {
      deliverySummaries: { query: vi.fn(async () => [{ documentId: "inv_7", verification: "asserted", count: 2 }]) },
      listDeliveries: {
        query: vi.fn(async () => [
          record({ id: "dr_3", reversesId: "dr_2", reversalReason: "Wrong customer" }),
          record({ id: "dr_2", channel: "email", reversed: true, recipient: "a@b.test" }),
          record({ id: "dr_1", channel: "thermal_print", verification: "confirmed" }),
        ]),
      },
      reverseDelivery: { mutate: vi.fn(async () => record({ id: "dr_4" })) },
      recordDelivery: { mutate: vi.fn(async () => record({ id: "dr_5" })) },
      deliveryContact: { query: vi.fn(async () => ({ partyPhone: "+961 71 234 567", documentLabel: "INV-0007" })) },
    },
  };
}

function show(server: ReturnType<typeof standIn>, ui: ReactElement) {
  const objects: PageObjects = { ...pageObjects, server: server as unknown as PageObjects["server"] };
  const queries = new QueryClient({ defaultOptions: { queries: { retry: false }, mutations: { retry: false } } });
  render(
    <QueryClientProvider client={queries}>
      <PageObjectsProvider objects={objects}>{ui}</PageObjectsProvider>
    </QueryClientProvider>,
  );
}

function signIn(permissions: string[]) {
  useSessionStore.setState({
    user: { id: "usr_x", email: "", name: "Karim Nassar", role: "manager", roleName: "Manager", vertical: null, permissions },
  } as never);
}

const toasts = () => useToasts.getState().toasts.map((toast) => [toast.type, toast.title, toast.description ?? null]);

beforeEach(() => resetToastsForTests());
afterEach(() => useSessionStore.setState({ user: null } as never));

describe("a document page's delivery control", () => {
  it("shows the summary's badge with its count, opens the history, and offers the record only to those who may", async () => {
    signIn([]);
    const server = standIn();
    show(server, <DeliveryControl document={invoice} documentLabel="INV-0007" />);
    const badge = await screen.findByRole("button", { name: "Marked sent ×2" });
    expect(screen.queryByRole("button", { name: "Record delivery" })).toBeNull();
    fireEvent.click(badge);
    const sheet = await screen.findByRole("dialog", { name: "Delivery history" });
    await within(sheet).findByText("Every time INV-0007 was printed, sent or handed over.");
    await within(sheet).findByText("Wrong customer");
    // Without the permission nothing is retracted.
    expect(within(sheet).queryByRole("button", { name: "Retract" })).toBeNull();
  });

  it("retracts only a record that still counts, and only with a reason", async () => {
    signIn(["admin.document.delivery.record"]);
    const server = standIn();
    show(server, <DeliveryControl document={invoice} documentLabel="INV-0007" />);
    fireEvent.click(await screen.findByRole("button", { name: "Marked sent ×2" }));
    const sheet = await screen.findByRole("dialog", { name: "Delivery history" });
    await within(sheet).findByText("Receipt printer");
    // The retraction and the retracted e-mail offer nothing; the thermal print may be retracted.
    const offers = within(sheet).getAllByRole("button", { name: "Retract" });
    expect(offers).toHaveLength(1);
    expect(within(sheet).getByText("Retracted").closest("li")?.querySelector(".is-struck")?.textContent).toBeTruthy();
    fireEvent.click(offers[0]!);
    const ask = screen.getByRole("dialog", { name: "Retract this delivery record" });
    const submit = within(ask).getByRole("button", { name: "Retract record" }) as HTMLButtonElement;
    fireEvent.change(within(ask).getByLabelText("Why is this being retracted?"), { target: { value: "   " } });
    expect(submit.disabled).toBe(true);
    fireEvent.change(within(ask).getByLabelText("Why is this being retracted?"), { target: { value: " Printed for the wrong client " } });
    fireEvent.click(submit);
    await waitFor(() =>
      expect(server.documents.reverseDelivery.mutate).toHaveBeenCalledWith({ id: "dr_1", reason: "Printed for the wrong client" }),
    );
    await waitFor(() => expect(toasts()).toContainEqual(["success", "Delivery record retracted", null]));
    // The history and the badge are read again.
    await waitFor(() => expect(server.documents.listDeliveries.query).toHaveBeenCalledTimes(2));
    expect(server.documents.deliverySummaries.query).toHaveBeenCalledTimes(2);
  });

  it("shows the missing-permission panel when the server refuses the history", async () => {
    signIn([]);
    const server = standIn();
    server.documents.listDeliveries.query.mockRejectedValue(
      new ServerCallError("Permission 'admin.document.delivery.view' required", { data: { code: "FORBIDDEN" } as never }),
    );
    show(server, <DeliveryControl document={invoice} documentLabel="INV-0007" />);
    fireEvent.click(await screen.findByRole("button", { name: "Marked sent ×2" }));
    const panel = await screen.findByRole("note");
    expect(panel.getAttribute("data-permission")).toBe("admin.document.delivery.view");
    expect(screen.queryByText("Could not load the delivery history.")).toBeNull();
  });

  it("keeps the record dialog open with the server's words when the record fails", async () => {
    signIn(["admin.document.delivery.record"]);
    const server = standIn();
    server.documents.recordDelivery.mutate.mockRejectedValueOnce(new Error("Document is void"));
    show(server, <DeliveryControl document={invoice} documentLabel="INV-0007" />);
    fireEvent.click(await screen.findByRole("button", { name: "Record delivery" }));
    const dialog = screen.getByRole("dialog", { name: "Record that this was sent" });
    expect((within(dialog).getByRole("radio", { name: "Handed over" }) as HTMLInputElement).checked).toBe(true);
    fireEvent.change(within(dialog).getByPlaceholderText("Phone, email, or the person who took it"), { target: { value: " Rami " } });
    fireEvent.click(within(dialog).getByRole("button", { name: "Record delivery" }));
    await waitFor(() => expect(toasts()).toContainEqual(["error", "Could not record the delivery", "Document is void"]));
    expect(screen.getByRole("dialog", { name: "Record that this was sent" })).toBeTruthy();
    fireEvent.click(within(dialog).getByRole("button", { name: "Record delivery" }));
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Record that this was sent" })).toBeNull());
    expect(server.documents.recordDelivery.mutate).toHaveBeenLastCalledWith({
      ...invoice,
      channel: "hand_delivery",
      verification: "asserted",
      recipient: "Rami",
    });
  });
});

describe("a list of documents", () => {
  function Column({ ids }: { ids: string[] }) {
    const summaries = useDeliverySummaries("sales_invoice", ids);
    return (
      <ul>
        {ids.map((id, index) => (
          <li key={`${id}-${index}`} data-testid={id}>
            <SentCell summary={summaries.get(id)} draft={id === "inv_draft"} onOpen={vi.fn()} />
          </li>
        ))}
      </ul>
    );
  }

  it("asks once for the page's sorted ids and shows compact badges, a dash for a draft", async () => {
    const server = standIn();
    show(server, <Column ids={["inv_9", "inv_7", "inv_draft", "inv_7"]} />);
    await waitFor(() => expect(within(screen.getAllByTestId("inv_7")[0]!).getByRole("button").textContent).toBe("Marked sent"));
    expect(server.documents.deliverySummaries.query).toHaveBeenCalledTimes(1);
    expect(server.documents.deliverySummaries.query).toHaveBeenCalledWith({
      documentType: "sales_invoice",
      documentIds: ["inv_7", "inv_9", "inv_draft"],
    });
    expect(within(screen.getByTestId("inv_9")).getByRole("button").textContent).toBe("Not sent");
    expect(screen.getByTestId("inv_draft").textContent).toBe("—");
  });
});

describe("sending an invoice on WhatsApp", () => {
  it("asks the person to confirm the send once the chat opened, with the phone as recipient", async () => {
    const server = standIn();
    const open = vi.fn(async () => true);
    show(server, <WhatsAppSendButton document={invoice} businessName="Demo Market" total="120.5" balance={20} open={open} />);
    fireEvent.click(screen.getByRole("button", { name: "Send on WhatsApp" }));
    const dialog = await screen.findByRole("dialog", { name: "Record that this was sent" });
    expect(open).toHaveBeenCalledTimes(1);
    expect((within(dialog).getByRole("radio", { name: "WhatsApp" }) as HTMLInputElement).checked).toBe(true);
    expect((within(dialog).getByPlaceholderText("Phone, email, or the person who took it") as HTMLInputElement).value).toBe(
      "+961 71 234 567",
    );
    expect(server.documents.recordDelivery.mutate).not.toHaveBeenCalled();
  });

  it.each([
    ["a chat that does not open", async () => false, null, "Could not open WhatsApp — nothing was sent, so nothing was recorded."],
    [
      "a contact that cannot be read",
      async () => true,
      new Error("Invoice not found"),
      "Could not open WhatsApp — nothing was sent, so nothing was recorded.",
    ],
  ])("%s records nothing and says so", async (_, opens, contactFailure, title) => {
    const server = standIn();
    if (contactFailure) server.documents.deliveryContact.query.mockRejectedValueOnce(contactFailure);
    show(server, <WhatsAppSendButton document={invoice} businessName="Demo Market" total="1" balance="1" open={vi.fn(opens)} />);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Send on WhatsApp" })));
    await waitFor(() => expect(toasts().map((toast) => toast[1])).toContain(title));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(server.documents.recordDelivery.mutate).not.toHaveBeenCalled();
  });
});

describe("printing an invoice at a station", () => {
  function printing(target: unknown) {
    let key = 0;
    const enqueue = vi.fn(async (input: { idempotencyKey: string }) => ({ id: `job_${++key}`, key: input.idempotencyKey }));
    const server = {
      pos: {
        printerConfig: { resolveTarget: { query: vi.fn(async () => target) } },
        printJobs: {
          listForDocument: { query: vi.fn(async () => [{ id: "job_0", status: "failed", lastError: "Paper out" }]) },
          enqueue: { mutate: enqueue },
        },
      },
    };
    return { server, enqueue };
  }

  it("is off and says why while no station prints invoices", async () => {
    const { server } = printing({ ok: false });
    show(server as never, <RemotePrintButton document={invoice} />);
    await screen.findByText("No station is set up to print this — assign an invoice printer to a machine in Settings.");
    expect((screen.getByRole("button", { name: "Print at the warehouse" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("names the station, shows the newest job's failure, and makes every press a job of its own", async () => {
    const seen = new Date(Date.now() - 5 * 60_000 - 5_000);
    const { server, enqueue } = printing({ ok: true, terminalLabel: "Back office PC", lastSeenAt: seen });
    show(server as never, <RemotePrintButton document={invoice} />);
    await screen.findByText("Goes to Back office PC · last seen 5m ago");
    await screen.findByText("Failed · Paper out");
    const button = screen.getByRole("button", { name: "Print at the warehouse" }) as HTMLButtonElement;
    fireEvent.click(button);
    await waitFor(() => expect(button.disabled).toBe(false));
    fireEvent.click(button);
    await waitFor(() => expect(enqueue).toHaveBeenCalledTimes(2));
    const [first, second] = enqueue.mock.calls.map(([input]) => input);
    expect(first).toMatchObject({ ...invoice, role: "invoice", locale: "en" });
    expect(first!.idempotencyKey).not.toBe(second!.idempotencyKey);
  });
});
