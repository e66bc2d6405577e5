import { MutationObserver, QueryClient } from "@tanstack/react-query";
import { describe, expect, it } from "vitest";
import { optimisticSettingsWrite, overlayAssistantSettings, plainSettingsWrite } from "./settings-mutations";

type Record_ = { a: number; b: number; maps?: unknown };
const key = ["home-page-settings"];

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe("optimistic settings writes", () => {
  it("shows the patched record at once and takes the stored one on success", async () => {
    const client = new QueryClient();
    client.setQueryData<Record_>(key, { a: 1, b: 1 });
    const write = deferred<Record_>();
    const observer = new MutationObserver(
      client,
      optimisticSettingsWrite(client, {
        key,
        update: () => write.promise,
        defaults: () => ({ a: 0, b: 0 }),
      }),
    );
    const done = observer.mutate({ a: 5 });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(client.getQueryData(key)).toEqual({ a: 5, b: 1 });
    write.resolve({ a: 5, b: 2 });
    await done;
    expect(client.getQueryData(key)).toEqual({ a: 5, b: 2 });
  });

  it("puts the previous record back when the write fails", async () => {
    const client = new QueryClient();
    client.setQueryData<Record_>(key, { a: 1, b: 1 });
    const observer = new MutationObserver(
      client,
      optimisticSettingsWrite(client, {
        key,
        update: () => Promise.reject(new Error("nope")),
        defaults: () => ({ a: 0, b: 0 }),
      }),
    );
    await expect(observer.mutate({ a: 9 })).rejects.toThrow("nope");
    expect(client.getQueryData(key)).toEqual({ a: 1, b: 1 });
  });

  it("starts from the defaults when nothing is cached, and forgets them on failure", async () => {
    const client = new QueryClient();
    const seen: unknown[] = [];
    const observer = new MutationObserver(
      client,
      optimisticSettingsWrite(client, {
        key,
        update: () => {
          seen.push(client.getQueryData(key));
          return Promise.reject(new Error("nope"));
        },
        defaults: () => ({ a: 0, b: 0 }),
      }),
    );
    await expect(observer.mutate({ b: 3 })).rejects.toThrow();
    expect(seen).toEqual([{ a: 0, b: 3 }]);
    expect(client.getQueryData(key)).toBeUndefined();
  });

  it("refreshes the extra keys it names after success", async () => {
    const client = new QueryClient();
    client.setQueryData(["news-feed", "p1"], { articles: [] });
    const observer = new MutationObserver(
      client,
      optimisticSettingsWrite(client, {
        key: ["news-feed-settings"],
        update: async () => ({ a: 1, b: 1 }),
        defaults: () => ({ a: 0, b: 0 }),
        alsoRefresh: [["news-feed"]],
      }),
    );
    await observer.mutate({});
    expect(client.getQueryState(["news-feed", "p1"])?.isInvalidated).toBe(true);
  });

  it("replaces the cache with the stored navigation settings and refreshes the key", async () => {
    const client = new QueryClient();
    client.setQueryData(key, { a: 1, b: 1 });
    const observer = new MutationObserver(
      client,
      plainSettingsWrite(client, { key, update: async () => ({ a: 2, b: 2 }) }),
    );
    await observer.mutate({});
    expect(client.getQueryData(key)).toEqual({ a: 2, b: 2 });
    expect(client.getQueryState(key)?.isInvalidated).toBe(true);
  });

  it("overlays the assistant's key and validation maps one level deeper", () => {
    const record = {
      apiKeys: { openai: "a", anthropic: "b" },
      apiKeyValidation: { openai: { state: "valid" } },
      temperature: 1,
    };
    expect(overlayAssistantSettings(record, { apiKeys: { openai: "c" }, temperature: 2 })).toEqual({
      apiKeys: { openai: "c", anthropic: "b" },
      apiKeyValidation: { openai: { state: "valid" } },
      temperature: 2,
    });
  });
});
