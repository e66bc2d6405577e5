// The download state of every local speech model while the page is open. The
// models remembered as downloaded start as downloaded and are checked against
// the model folder once; a download listens to its progress events until its
// command answers. Cancelling stops the native transfer and forgets the
// download at once: its late answer, and any progress still on the way, are
// ignored.
import { useCallback, useEffect, useRef, useState } from "react";
import {
  cancelTranscriptionModelDownload,
  downloadTranscriptionModel,
  listTranscriptionModelFiles,
  onModelDownloadProgress,
} from "../api/transcription-model-commands";
import {
  advanceDownload,
  idleDownload,
  readDownloadedModels,
  rememberDownloaded,
  type ModelDownloadState,
} from "../services/model-downloads";
import {
  ggmlWhisperRepository,
  transcriptionOption,
  type TranscriptionModelOption,
} from "../services/transcription-models";

export const notDownloadableYet =
  "This local model is not available for download yet. Choose an OpenAI Whisper option.";

type States = Record<string, ModelDownloadState>;

function rememberedStates(): States {
  return Object.fromEntries(readDownloadedModels().map((value) => [value, { status: "downloaded", progress: 100 }]));
}

export function useLocalModelDownloads() {
  const [states, setStates] = useState<States>(rememberedStates);
  const listeners = useRef(new Map<string, () => void>());
  // Bumped by every start and cancel, so an answer for an older attempt is dropped.
  const attempts = useRef(new Map<string, number>());

  const put = useCallback((value: string, next: ModelDownloadState | null) => {
    setStates((current) => {
      const copy = { ...current };
      if (next) copy[value] = next;
      else delete copy[value];
      return copy;
    });
  }, []);
  const stopListening = useCallback((value: string) => {
    listeners.current.get(value)?.();
    listeners.current.delete(value);
  }, []);
  const nextAttempt = (value: string) => {
    const attempt = (attempts.current.get(value) ?? 0) + 1;
    attempts.current.set(value, attempt);
    return attempt;
  };

  useEffect(() => {
    let live = true;
    for (const value of readDownloadedModels()) {
      const file = transcriptionOption(value)?.modelFile;
      void listTranscriptionModelFiles(value).then(
        (names) => {
          if (!live || (file && names.includes(file))) return;
          rememberDownloaded(value, false);
          if ((attempts.current.get(value) ?? 0) === 0) put(value, null);
        },
        () => {},
      );
    }
    const held = listeners.current;
    return () => {
      live = false;
      for (const stop of held.values()) stop();
      held.clear();
    };
  }, [put]);

  const start = useCallback(
    async (option: TranscriptionModelOption) => {
      const { value, modelFile } = option;
      if (!modelFile) {
        window.alert(notDownloadableYet);
        return;
      }
      stopListening(value);
      const attempt = nextAttempt(value);
      put(value, { status: "downloading", progress: 0 });
      listeners.current.set(
        value,
        onModelDownloadProgress(value, (event) => {
          if (attempts.current.get(value) !== attempt) return;
          setStates((current) => ({ ...current, [value]: advanceDownload(current[value] ?? idleDownload, event) }));
        }),
      );
      try {
        await downloadTranscriptionModel(value, ggmlWhisperRepository, modelFile);
        if (attempts.current.get(value) !== attempt) return;
        stopListening(value);
        rememberDownloaded(value, true);
        put(value, { status: "downloaded", progress: 100 });
      } catch (error) {
        if (attempts.current.get(value) !== attempt) return;
        stopListening(value);
        put(value, {
          status: "error",
          progress: 0,
          error: error instanceof Error ? error.message : "Download failed.",
        });
      }
    },
    [put, stopListening],
  );

  const cancel = useCallback(
    (value: string) => {
      nextAttempt(value);
      stopListening(value);
      put(value, null);
      void cancelTranscriptionModelDownload(value).catch(() => {});
    },
    [put, stopListening],
  );

  const stateOf = useCallback((value: string): ModelDownloadState => states[value] ?? idleDownload, [states]);
  return { stateOf, start, cancel };
}
