// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import {
  advanceDownload,
  downloadingHelp,
  downloadsStorageKey,
  readDownloadedModels,
  readUseGpu,
  runtimeStorageKey,
  type ModelDownloadState,
} from "./model-downloads";

const downloading: ModelDownloadState = { status: "downloading", progress: 0 };

describe("download progress", () => {
  it("follows the bytes against a known total and stays below 100", () => {
    let state = advanceDownload(downloading, { downloaded: 25, total: 100 });
    expect(state.progress).toBe(25);
    state = advanceDownload(state, { downloaded: 100, total: 100 });
    expect(state.progress).toBe(99.9);
    expect(downloadingHelp({ ...state, bytesDownloaded: 12_345_678 })).toBe(
      "Downloading from Hugging Face… 99% (12.3 MB)",
    );
  });

  it("climbs by 2 up to 30, then by 0.4, never past 99, without a total", () => {
    const seen: number[] = [];
    let state = downloading;
    for (let i = 0; i < 200; i += 1) {
      state = advanceDownload(state, { downloaded: i * 10, total: null });
      seen.push(Number(state.progress.toFixed(1)));
    }
    expect(seen.slice(0, 16)).toEqual([2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 30.4]);
    expect(Math.max(...seen)).toBe(99);
    expect(advanceDownload(downloading, { total: 0 }).progress).toBe(2);
  });

  it("ignores events once the download is no longer running", () => {
    const idle: ModelDownloadState = { status: "idle", progress: 0 };
    expect(advanceDownload(idle, { downloaded: 5, total: 10 })).toBe(idle);
  });
});

describe("the stored download list and runtime", () => {
  beforeEach(() => window.localStorage.clear());

  it.each([
    ["not JSON", "{", []],
    ["not an array", '{"a":1}', []],
    [
      "mixed entries",
      '["local:openai-whisper-tiny", 3, null, "local:openai-whisper-small"]',
      ["local:openai-whisper-tiny", "local:openai-whisper-small"],
    ],
  ])("reads %s", (_name, stored, expected) => {
    window.localStorage.setItem(downloadsStorageKey, stored);
    expect(readDownloadedModels()).toEqual(expected);
  });

  it.each([
    [null, true],
    ['{"useGpu":false}', false],
    ['{"useGpu":"no"}', true],
    ["[", true],
  ])("reads the runtime %s as useGpu %s", (stored, expected) => {
    if (stored !== null) window.localStorage.setItem(runtimeStorageKey, stored);
    expect(readUseGpu()).toBe(expected);
  });
});
