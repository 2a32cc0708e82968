import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { BusinessProfile } from "../../../../../contract/server";
import { i18n } from "../../../platform/i18n";
import { pageObjects, PageObjectsProvider, type PageObjects } from "../../../platform/session/page-objects";
import { useSessionStore } from "../../../platform/session/session-store";
import { renderAt } from "../../../test/test-routing";
import { BusinessProfilePage } from "./business-profile-page";

// The probe of the real connectivity monitor would find no server here.
vi.mock("../../../platform/server/use-connectivity", () => ({
  useConnectivity: () => ({ status: "connected", lastPingMs: 1, lastSuccessAt: 0 }),
}));

const profile: BusinessProfile = {
  name: "Demo Market",
  vertical: "supermarket",
  timezone: "Asia/Beirut",
  locale: "en-LB",
  phone: "+961 1 345 678",
  email: null,
  taxId: null,
  address: { street: "Hamra Street 12", city: "Beirut", country: "Lebanon" },
  logoUrl: null,
  socialLinks: { instagram: "demo.market" },
  currency: "USD",
};

function stand(offline: () => Promise<{ enabled: boolean }> = async () => ({ enabled: false })) {
  const order: string[] = [];
  const server = {
    business: {
      profile: { query: vi.fn(async () => profile) },
      defaultPhoneCountry: {
        get: { query: vi.fn(async () => ({ iso: "LB" })) },
        set: { mutate: vi.fn(async (input: { iso: string }) => (order.push("phoneCountry"), input)) },
      },
      updateProfile: { mutate: vi.fn(async (input: unknown) => (order.push("profile"), { ...profile, ...(input as object) })) },
      offlineSelling: { get: { query: vi.fn(offline) }, set: { mutate: vi.fn(async (input: { enabled: boolean }) => input) } },
    },
  };
  return { server, order };
}

async function open(server: unknown) {
  const objects: PageObjects = { ...pageObjects, server: server as PageObjects["server"] };
  const queries = new QueryClient({ defaultOptions: { queries: { retry: false }, mutations: { retry: false } } });
  await renderAt("/settings/general", {
    "/settings/general": () => (
      <QueryClientProvider client={queries}>
        <PageObjectsProvider objects={objects}>
          <BusinessProfilePage />
        </PageObjectsProvider>
      </QueryClientProvider>
    ),
  });
  await screen.findByLabelText("Business Name");
}

describe("the business profile page", () => {
  beforeEach(async () => {
    await i18n.changeLanguage("en");
    await i18n.loadNamespaces("pos");
    useSessionStore.setState({
      user: {
        id: "usr_owner",
        email: "",
        name: "Maya",
        role: "owner",
        roleName: "Owner",
        permissions: ["admin.business.update_config"],
        vertical: null,
      },
    });
  });

  it("sends nothing while a rule fails, and saves the phone country before the profile", async () => {
    const { server, order } = stand();
    await open(server);
    fireEvent.change(screen.getByLabelText("Email"), { target: { value: "not-an-email" } });
    fireEvent.change(screen.getByLabelText("City"), { target: { value: "" } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Save changes" })));
    expect(screen.getByText("Invalid email format")).toBeTruthy();
    expect(screen.getByText("Enter street, city and country together, or leave all three empty.")).toBeTruthy();
    expect(order).toEqual([]);

    fireEvent.change(screen.getByLabelText("Email"), { target: { value: "hello@demo.test" } });
    fireEvent.change(screen.getByLabelText("City"), { target: { value: "Beirut" } });
    fireEvent.change(screen.getByLabelText("Default phone country"), { target: { value: "FR" } });
    const whatsapp = screen.getByLabelText("WhatsApp");
    fireEvent.change(whatsapp, { target: { value: "https://api.whatsapp.com/send?phone=+96171123456" } });
    fireEvent.blur(whatsapp);
    expect((whatsapp as HTMLInputElement).value).toBe("96171123456");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Save changes" })));
    await waitFor(() => expect(order).toEqual(["phoneCountry", "profile"]));
    expect(server.business.updateProfile.mutate).toHaveBeenCalledWith(
      expect.objectContaining({ email: "hello@demo.test", socialLinks: { instagram: "demo.market", whatsapp: "96171123456" } }),
    );
  });

  it("leaves the phone country alone when it did not change", async () => {
    const { server, order } = stand();
    await open(server);
    fireEvent.change(screen.getByLabelText("Tax ID"), { target: { value: "LB-1234" } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Save changes" })));
    await waitFor(() => expect(order).toEqual(["profile"]));
  });

  it("says why offline selling is not known when it cannot be read, and disables the switch", async () => {
    const refusal = Object.assign(new Error("Internal error"), { name: "TRPCClientError", data: { code: "INTERNAL_SERVER_ERROR" } });
    const { server } = stand(async () => Promise.reject(refusal));
    await open(server);
    await screen.findByText("Not known right now: this setting could not be read. Reload the page to try again.");
    expect((screen.getByLabelText("Tills can sell offline") as HTMLInputElement).disabled).toBe(true);
  });
});
