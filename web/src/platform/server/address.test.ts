import { afterEach, describe, expect, test, vi } from "vitest";
import { installFakeShell } from "../../test/fake-shell";

// The address is read when the module loads, as in the page: each case loads
// it afresh after setting up the shell and the build setting.
async function loadAddress() {
  vi.resetModules();
  return import("./address");
}

function shellNaming(serverUrl: unknown): void {
  installFakeShell();
  Object.defineProperty(window.__TIVRA__!, "serverUrl", { value: serverUrl });
}

afterEach(() => {
  vi.unstubAllEnvs();
});

describe("the server address", () => {
  test.each([
    ["the till's own server over the build setting", "http://127.0.0.1:40123", "https://pos.example.com", "http://127.0.0.1:40123"],
    ["a shell naming no server", undefined, "https://pos.example.com/", "https://pos.example.com"],
    ["a shell naming a script address", "javascript:alert(1)", "https://pos.example.com", "https://pos.example.com"],
    ["a shell naming more than an origin", "http://127.0.0.1:1/x", undefined, "https://api.tivra.app"],
    ["a shell naming a non-text", 8787, undefined, "https://api.tivra.app"],
  ])("%s", async (_name, fromShell, fromBuild, expected) => {
    shellNaming(fromShell);
    vi.stubEnv("VITE_SERVER_URL", fromBuild);
    const { SERVER_BASE_URL, serverUrl } = await loadAddress();
    expect(SERVER_BASE_URL).toBe(expected);
    expect(serverUrl("/health/ready")).toBe(`${expected}/health/ready`);
    expect(serverUrl("trpc")).toBe(`${expected}/trpc`);
  });

  test("a plain browser uses the build setting, else the product's server", async () => {
    vi.stubEnv("VITE_SERVER_URL", "https://pos.example.com//");
    expect((await loadAddress()).SERVER_BASE_URL).toBe("https://pos.example.com");
    vi.stubEnv("VITE_SERVER_URL", undefined);
    expect((await loadAddress()).SERVER_BASE_URL).toBe("https://api.tivra.app");
  });
});
