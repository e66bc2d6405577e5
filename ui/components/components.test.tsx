// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Button, EmptyStateCard, Modal } from "./index";

afterEach(() => cleanup());

describe("the shared components", () => {
  it("closes a modal through its close button, and on Escape only while nothing is typed or being written", () => {
    const onClose = vi.fn();
    const { rerender } = render(
      <Modal title="Rename project" open onClose={onClose}>
        <input aria-label="Name" />
      </Modal>,
    );
    const dialog = screen.getByRole("dialog", { name: "Rename project" });
    expect(dialog.parentElement?.parentElement).toBe(document.body);
    fireEvent.click(dialog.parentElement!);
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(screen.getByLabelText("Name"), { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);

    fireEvent.input(screen.getByLabelText("Name"), { target: { value: "Atl" } });
    fireEvent.keyDown(screen.getByLabelText("Name"), { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(onClose).toHaveBeenCalledTimes(2);

    // Reopened, it starts untouched; while busy Escape waits.
    rerender(<Modal title="Rename project" open={false} onClose={onClose} />);
    expect(screen.queryByRole("dialog")).toBeNull();
    rerender(<Modal title="Rename project" open busy onClose={onClose} />);
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(2);
    rerender(<Modal title="Rename project" open onClose={onClose} />);
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(3);
  });

  it("answers Escape with the topmost of two open dialogs only", () => {
    const outer = vi.fn();
    const inner = vi.fn();
    render(
      <>
        <Modal title="Edit task" open onClose={outer} />
        <Modal title="Delete task" open onClose={inner} />
      </>,
    );
    fireEvent.keyDown(window, { key: "Escape" });
    expect(inner).toHaveBeenCalledTimes(1);
    expect(outer).not.toHaveBeenCalled();
  });

  it("makes buttons that never submit a form by accident and pass their attributes on", () => {
    const onSubmit = vi.fn((event: { preventDefault(): void }) => event.preventDefault());
    render(
      <form onSubmit={onSubmit}>
        <Button variant="ghost" data-testid="ghost">
          Cancel
        </Button>
        <Button type="submit" disabled>
          Save
        </Button>
      </form>,
    );
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(onSubmit).not.toHaveBeenCalled();
    expect((screen.getByRole("button", { name: "Save" }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByTestId("ghost").className).toContain("bg-transparent");
  });

  it("shows an empty state's title and description", () => {
    render(
      <EmptyStateCard
        title="Project missing"
        description="The project could not be found in the local workspace database."
      />,
    );
    expect(screen.getByRole("heading", { name: "Project missing" })).toBeTruthy();
    expect(screen.getByText("The project could not be found in the local workspace database.")).toBeTruthy();
  });
});
