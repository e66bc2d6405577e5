// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ZevraWebSearchButton, zevraWebSearchOnLabel } from "./zevra-web-search-button";

const navigate = vi.fn();
vi.mock("@tanstack/react-router", () => ({ useNavigate: () => navigate }));

afterEach(() => {
  cleanup();
  navigate.mockReset();
});

describe("the web-search toggle", () => {
  it.each([
    // signed in, own key, enabled → pressed, label, toggles when pressed
    [true, false, true, true, zevraWebSearchOnLabel, true],
    [true, false, false, false, "Web Search", true],
    [false, true, true, true, zevraWebSearchOnLabel, true],
    [false, false, true, false, "Web Search", false],
  ])("signed in %s, own key %s, enabled %s", (signedIn, ownSearchKey, enabled, pressed, label, toggles) => {
    const onToggle = vi.fn();
    render(
      <ZevraWebSearchButton enabled={enabled} onToggle={onToggle} signedIn={signedIn} ownSearchKey={ownSearchKey} />,
    );
    const button = screen.getByRole("button", { name: label });
    expect(button.getAttribute("aria-pressed")).toBe(String(pressed));
    fireEvent.click(button);
    expect(onToggle).toHaveBeenCalledTimes(toggles ? 1 : 0);
  });

  it("offers to sign in instead of toggling, and signing in opens the account page", () => {
    render(<ZevraWebSearchButton enabled={false} onToggle={vi.fn()} signedIn={false} />);
    fireEvent.click(screen.getByRole("button", { name: "Web Search" }));
    fireEvent.click(screen.getByRole("button", { name: "Sign in" }));
    expect(navigate).toHaveBeenCalledWith({ to: "/account" });
  });
});
