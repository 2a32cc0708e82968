// The screens' till-settings state as the offline settings caches fill it:
// when the cached settings stand in for the server's.
import { beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../test/fake-shell";
import { connectOfflinePorts } from "../../test/offline-ports";
import { sharedMemory as memory } from "../../domain/offline/testing/memory-store";
import { TENDER_SETTINGS } from "../../domain/offline/testing/tender-settings";

vi.mock("../../domain/offline/sqlite-store", async () => (await import("../../domain/offline/testing/memory-store")).memoryStoreChunk());

describe("the till settings the screens sell with", () => {
  let caches: typeof import("../../domain/offline/settings-caches");
  let state: typeof import("./till-settings-state");

  beforeEach(async () => {
    memory.clear();
    installFakeShell();
    vi.resetModules();
    await connectOfflinePorts();
    caches = await import("../../domain/offline/settings-caches");
    state = await import("./till-settings-state");
  });

  it("stands the cached settings in for the server's once the till has been offline since they were loaded", async () => {
    const connectivity = await import("../server/connectivity");
    const terminal = await import("../terminal/identity");
    const status = vi.spyOn(connectivity, "getConnectivity");
    const online = { status: "connected" as const, lastPingMs: 10, lastSuccessAt: 1 };
    status.mockReturnValue(online);
    vi.spyOn(terminal, "currentTerminal").mockReturnValue({ businessId: "b1" } as never);
    await caches.putTenderSettingsCached("b1", TENDER_SETTINGS, 1);
    await caches.putReceiptContextCached("b1", "r1", { parties: { registerName: "Front Till" } }, 1);

    await caches.loadTillSettingsState("b1", "r1");
    expect(state.useTillSettings.getState()).toMatchObject({ businessId: "b1", registerName: "Front Till" });
    expect(state.cachedTenderSettingsInUse()).toBeNull();

    status.mockReturnValue({ ...online, status: "disconnected" });
    expect(state.cachedTenderSettingsInUse()).toMatchObject({ drawerPolicy: "shared" });
    connectivity.connectivityMonitor.markUnreachable();
    status.mockReturnValue(online);
    // Back online, a sale started offline keeps the same settings.
    expect(state.cachedTenderSettingsInUse()).toMatchObject({ drawerPolicy: "shared" });
    // A new write replaces the settings the state holds.
    await caches.putTenderSettingsCached("b1", { ...TENDER_SETTINGS, drawerPolicy: "per_person" }, 2);
    expect(state.cachedTenderSettingsInUse()).toMatchObject({ drawerPolicy: "per_person" });

    await caches.loadTillSettingsState("b1", "r1");
    expect(state.cachedTenderSettingsInUse()).not.toBeNull();
    state.resetTillSettingsState();
    await caches.loadTillSettingsState("b1", "r1");
    expect(state.cachedTenderSettingsInUse()).toBeNull();
  });
});
