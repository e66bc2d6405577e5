// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import {
  createMemoryHistory,
  createRootRoute,
  createRoute,
  createRouter,
  Outlet,
  RouterProvider,
} from "@tanstack/react-router";
import { afterEach, describe, expect, it, vi } from "vitest";
import { RouteError } from "./route-fallbacks";

afterEach(() => cleanup());

describe("a route's error view", () => {
  it("shows the page's sentence with a retry that draws the page again", async () => {
    let failing = true;
    const root = createRootRoute({
      component: () => (
        <div>
          <p>Frame</p>
          <Outlet />
        </div>
      ),
    });
    const page = createRoute({
      getParentRoute: () => root,
      path: "/page",
      component: () => {
        if (failing) throw new Error("The project could not be read.");
        return <p>Project page</p>;
      },
    });
    const router = createRouter({
      routeTree: root.addChildren([page]),
      history: createMemoryHistory({ initialEntries: ["/page"] }),
      defaultErrorComponent: RouteError,
    });
    await act(() => router.load());
    const quiet = vi.spyOn(console, "error").mockImplementation(() => {});
    render(<RouterProvider router={router} />);

    expect(await screen.findByText("This page could not be shown")).toBeTruthy();
    expect(screen.getByText("The project could not be read.")).toBeTruthy();
    expect(screen.getByText("Frame")).toBeTruthy();

    failing = false;
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(await screen.findByText("Project page")).toBeTruthy();
    quiet.mockRestore();
  });
});
