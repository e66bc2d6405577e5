// @vitest-environment jsdom
// The download state machine over a scripted bridge that plays the native
// download command, its progress events and the model-folder listing.
import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { ScriptedBridge } from "../../testing/scripted-bridge";
import { downloadsStorageKey, readDownloadedModels } from "../services/model-downloads";
import { transcriptionOption } from "../services/transcription-models";
import { useLocalModelDownloads } from "./use-local-model-downloads";

const tiny = transcriptionOption("local:openai-whisper-tiny")!;
const progressEvent = `transcription-model:progress:${tiny.value}`;

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

describe("useLocalModelDownloads", () => {
  let bridge: ScriptedBridge;
  beforeEach(() => {
    window.localStorage.clear();
    bridge = new ScriptedBridge().install();
    bridge.on("cancel_transcription_model_download", () => null).on("list_transcription_model_files", () => []);
  });
  afterEach(() => {
    cleanup();
    bridge.uninstall();
  });

  it("shows progress, and a cancel returns to idle at once and ignores the late answer", async () => {
    const answer = deferred<string>();
    bridge.on("download_transcription_model", () => answer.promise);
    const { result } = renderHook(() => useLocalModelDownloads());
    act(() => void result.current.start(tiny));
    expect(bridge.callsOf("download_transcription_model")[0]?.args).toEqual({
      modelValue: tiny.value,
      huggingFaceRepo: "ggerganov/whisper.cpp",
      filename: "ggml-tiny.bin",
    });
    act(() => bridge.emit(progressEvent, { downloaded: 5_000_000, total: 20_000_000, modelValue: tiny.value }));
    expect(result.current.stateOf(tiny.value)).toMatchObject({
      status: "downloading",
      progress: 25,
      bytesDownloaded: 5_000_000,
    });

    act(() => result.current.cancel(tiny.value));
    expect(result.current.stateOf(tiny.value).status).toBe("idle");
    expect(bridge.callsOf("cancel_transcription_model_download").map((call) => call.args)).toEqual([
      { modelValue: tiny.value },
    ]);
    expect(bridge.listenerCount(progressEvent)).toBe(0);
    await act(async () => answer.resolve("/models/ggml-tiny.bin"));
    expect(result.current.stateOf(tiny.value).status).toBe("idle");
    expect(readDownloadedModels()).toEqual([]);
  });

  it("remembers a finished download, and keeps the error sentence of a failed one", async () => {
    bridge.on("download_transcription_model", () => "/models/ggml-tiny.bin");
    const { result } = renderHook(() => useLocalModelDownloads());
    await act(() => result.current.start(tiny));
    expect(result.current.stateOf(tiny.value)).toMatchObject({ status: "downloaded", progress: 100 });
    expect(readDownloadedModels()).toEqual([tiny.value]);

    bridge.on("download_transcription_model", () =>
      Promise.reject("HF returned HTTP 404 Not Found for https://host/x"),
    );
    await act(() => result.current.start(tiny));
    expect(result.current.stateOf(tiny.value)).toMatchObject({
      status: "error",
      error: "HF returned HTTP 404 Not Found for https://host/x",
    });
    expect(readDownloadedModels()).toEqual([tiny.value]);
  });

  it("forgets a remembered model whose file is gone when the page opens", async () => {
    window.localStorage.setItem(downloadsStorageKey, JSON.stringify([tiny.value, "local:openai-whisper-small"]));
    bridge.on("list_transcription_model_files", (args) =>
      args.modelValue === tiny.value ? ["other.bin"] : ["ggml-small.bin"],
    );
    const { result } = renderHook(() => useLocalModelDownloads());
    expect(result.current.stateOf(tiny.value).status).toBe("downloaded");
    await waitFor(() => expect(result.current.stateOf(tiny.value).status).toBe("idle"));
    expect(result.current.stateOf("local:openai-whisper-small").status).toBe("downloaded");
    expect(readDownloadedModels()).toEqual(["local:openai-whisper-small"]);
  });
});
