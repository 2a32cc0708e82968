import { describe, expect, it } from "vitest";
import { act, render, screen } from "@testing-library/react";
import { MantineProvider } from "@mantine/core";
import { AboutListener } from "./about-listener";
import { AboutDialog } from "./about-dialog";
import { bus } from "../../platform/bus/bus";
import { raiseOpenAbout, SHELL_OPEN_ABOUT } from "../../platform/shell/open-about";
import { APP_VERSION, BUILD_ID } from "../../platform/config/build";
import { installFakeShell, settle } from "../../test/fake-shell";

const withMantine = (node: React.ReactNode) => <MantineProvider>{node}</MantineProvider>;

describe("About", () => {
  it("re-raises the shell's About event in the page while mounted", async () => {
    const shell = installFakeShell();
    let raised = 0;
    const count = () => raised++;
    const stopHearing = bus.register("about:open", () => void count());
    const { unmount } = render(withMantine(<AboutListener />));
    await act(() => settle());
    shell.emit(SHELL_OPEN_ABOUT, null);
    unmount();
    await act(() => settle());
    shell.emit(SHELL_OPEN_ABOUT, null);
    stopHearing();
    expect(raised).toBe(1);
  });

  it("the shell's menu opens the dialog with the mark, the name, version and build, and the maker", async () => {
    const shell = installFakeShell();
    render(withMantine(<AboutListener />));
    await act(() => settle());
    act(() => shell.emit(SHELL_OPEN_ABOUT, null));
    // The dialog loads on the first open.
    await act(() => settle());
    const dialog = await screen.findByRole("dialog", { name: "Tivra" });
    expect(dialog.textContent).toContain(`Version ${APP_VERSION} (build ${BUILD_ID})`);
    expect(dialog.textContent).toContain("By Grendlaft");
    expect(screen.getByRole("img", { name: "Grendlaft logo" }).textContent).toBe("");
  });

  it("without a build shows the version alone", async () => {
    installFakeShell();
    render(withMantine(<AboutDialog version="1.2.3" build="" />));
    act(() => raiseOpenAbout());
    expect((await screen.findByRole("dialog")).textContent).toContain("Version 1.2.3");
    expect(screen.getByRole("dialog").textContent).not.toContain("build");
  });

  it("stays out of the customer display's window", async () => {
    const shell = installFakeShell({ label: "customer-display" });
    render(withMantine(<AboutListener />));
    await act(() => settle());
    act(() => raiseOpenAbout());
    expect(shell.listenerCount(SHELL_OPEN_ABOUT)).toBe(0);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("never opens in a browser", async () => {
    render(withMantine(<AboutListener />));
    act(() => raiseOpenAbout());
    await act(() => settle());
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.queryByText("Tivra")).toBeNull();
  });
});
