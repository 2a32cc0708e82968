import { describe, expect, it, vi } from "vitest";
import { openExternalLink } from "./links";
import { installFakeShell } from "../../test/fake-shell";

const cases: [string, string, boolean][] = [
  ["WhatsApp chat", "https://wa.me/9611234567?text=hi", true],
  ["status page", "https://status.tivra.app/incidents", true],
  ["feedback site", "https://feedback.tivra.app/", true],
  ["website", "https://tivra.app/pricing#plans", true],
  ["mail", "mailto:help@tivra.app?subject=Till", true],
  ["telephone", "tel:+9611234567", false],
  ["plain http on an allowed host", "http://tivra.app/", false],
  ["another https host", "https://example.com/", false],
  ["a look-alike host", "https://tivra.app.example.com/", false],
  ["a sub-host not on the list", "https://www.tivra.app/", false],
  ["an allowed host on another port", "https://tivra.app:8443/", false],
  ["a script address", "javascript:alert(1)", false],
  ["text that is no address", "not a link", false],
];

describe("openExternalLink", () => {
  it.each(cases)("in the shell: %s", async (_name, address, opens) => {
    const shell = installFakeShell({ answers: { "plugin:opener|open_url": () => null } });
    await expect(openExternalLink(address)).resolves.toBe(opens);
    const opened = shell.calls.filter((call) => call.cmd === "plugin:opener|open_url");
    expect(opened).toEqual(opens ? [{ cmd: "plugin:opener|open_url", args: { url: new URL(address).href } }] : []);
  });

  it.each(cases)("in a browser: %s", async (_name, address, opens) => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    await expect(openExternalLink(address)).resolves.toBe(opens);
    expect(open.mock.calls).toEqual(opens ? [[new URL(address).href, "_blank", "noopener,noreferrer"]] : []);
  });

  it("answers false when the shell's opener refuses", async () => {
    installFakeShell({
      answers: {
        "plugin:opener|open_url": () => {
          throw "not allowed";
        },
      },
    });
    await expect(openExternalLink("https://tivra.app/")).resolves.toBe(false);
  });

  it("answers false when the browser throws", async () => {
    vi.spyOn(window, "open").mockImplementation(() => {
      throw new Error("blocked");
    });
    await expect(openExternalLink("mailto:help@tivra.app")).resolves.toBe(false);
  });
});
