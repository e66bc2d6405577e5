// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Button, EmptyStateCard, Modal } from "./index";

afterEach(() => cleanup());

describe("the shared components", () => {
  it("closes a modal only through its close button", () => {
    const onClose = vi.fn();
    const { rerender } = render(
      <Modal title="Rename project" open onClose={onClose}>
        <input aria-label="Name" />
      </Modal>,
    );
    const dialog = screen.getByRole("dialog", { name: "Rename project" });
    expect(dialog.parentElement?.parentElement).toBe(document.body);
    fireEvent.keyDown(screen.getByLabelText("Name"), { key: "Escape" });
    fireEvent.click(dialog.parentElement!);
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(onClose).toHaveBeenCalledTimes(1);
    rerender(<Modal title="Rename project" open={false} onClose={onClose} />);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("makes buttons that never submit a form by accident and pass their attributes on", () => {
    const onSubmit = vi.fn((event: { preventDefault(): void }) => event.preventDefault());
    render(
      <form onSubmit={onSubmit}>
        <Button variant="ghost" data-testid="ghost">Cancel</Button>
        <Button type="submit" disabled>Save</Button>
      </form>,
    );
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(onSubmit).not.toHaveBeenCalled();
    expect((screen.getByRole("button", { name: "Save" }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByTestId("ghost").className).toContain("bg-transparent");
  });

  it("shows an empty state's title and description", () => {
    render(<EmptyStateCard title="Project missing" description="The project could not be found in the local workspace database." />);
    expect(screen.getByRole("heading", { name: "Project missing" })).toBeTruthy();
    expect(screen.getByText("The project could not be found in the local workspace database.")).toBeTruthy();
  });
});
