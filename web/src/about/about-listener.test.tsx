import { describe, expect, it } from "vitest";
import { act, render } from "@testing-library/react";
import { AboutListener } from "./about-listener";
import { OPEN_ABOUT_EVENT, SHELL_OPEN_ABOUT } from "./open-about";
import { installFakeShell, settle } from "../test/fake-shell";

describe("About listener", () => {
  it("re-raises the shell's About event in the page while mounted", async () => {
    const shell = installFakeShell();
    let raised = 0;
    const count = () => raised++;
    window.addEventListener(OPEN_ABOUT_EVENT, count);
    const { unmount } = render(<AboutListener />);
    await act(() => settle());
    shell.emit(SHELL_OPEN_ABOUT, null);
    unmount();
    await act(() => settle());
    shell.emit(SHELL_OPEN_ABOUT, null);
    window.removeEventListener(OPEN_ABOUT_EVENT, count);
    expect(raised).toBe(1);
  });
});
