import { QueryObserver, focusManager } from "@tanstack/react-query";
import { describe, expect, it, vi } from "vitest";
import { createQueryClient } from "./query-client";

describe("the query cache", () => {
  it("keeps results fresh for 15 seconds and does not re-read a stale result when the window regains focus", async () => {
    vi.useFakeTimers();
    try {
      const client = createQueryClient();
      client.mount();
      const read = vi.fn(async () => 1);
      await client.fetchQuery({ queryKey: ["k"], queryFn: read });
      vi.advanceTimersByTime(14_000);
      await client.fetchQuery({ queryKey: ["k"], queryFn: read });
      expect(read).toHaveBeenCalledTimes(1);

      vi.advanceTimersByTime(2_000);
      const observer = new QueryObserver(client, { queryKey: ["k"], queryFn: read, refetchOnMount: false });
      const stop = observer.subscribe(() => {});
      focusManager.setFocused(false);
      focusManager.setFocused(true);
      await vi.runAllTimersAsync();
      expect(read).toHaveBeenCalledTimes(1);
      stop();
      client.unmount();

      await client.fetchQuery({ queryKey: ["k"], queryFn: read });
      expect(read).toHaveBeenCalledTimes(2);
    } finally {
      focusManager.setFocused(undefined);
      vi.useRealTimers();
    }
  });
});
