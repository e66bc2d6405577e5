// Files dropped into the composer: each shows at once as a placeholder whose
// progress creeps up while it is read, then becomes a picture (PNG, JPEG) or a
// document carrying its extracted text. A result lands only while its
// placeholder is still there, so a file removed mid-read stays removed.
import { useCallback, useEffect, useRef, useState } from "react";
import type { AssistantAttachment } from "../../ai";
import { readFileText } from "../../workspace/file-text-extraction";
import { useAssistantStore } from "../stores/assistant-store";

export interface AttachmentParseState {
  progress: number;
  status: "parsing" | "error";
  errorMessage?: string;
}

export const parseFailedMessage = "Could not parse this file. Remove it and try again.";
export const imageReadFailedMessage = "Failed to read pasted image.";

export function nextParseProgress(progress: number): number {
  if (progress < 48) return progress + 9;
  if (progress < 76) return progress + 5;
  if (progress < 92) return progress + 2;
  return progress;
}

export function parseFailuresText(count: number): string {
  return count === 1
    ? "Could not finish parsing 1 file. Remove the file or try another upload."
    : `Could not finish parsing ${count} files. Remove the files or try another upload.`;
}

const isPicture = (file: File) => /^image\/(png|jpeg)$/.test(file.type) || /\.(png|jpe?g)$/i.test(file.name);

function readDataUrl(file: File): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(new Error(imageReadFailedMessage));
    reader.readAsDataURL(file);
  });
}

async function attachmentOf(file: File, n: number): Promise<AssistantAttachment> {
  if (isPicture(file)) {
    const jpeg = /jpe?g$/i.test(file.type || file.name);
    return {
      id: `assistant-image-${n}-${crypto.randomUUID()}`, kind: "image", name: file.name || `image-${n + 1}.${jpeg ? "jpg" : "png"}`,
      mimeType: file.type || (jpeg ? "image/jpeg" : "image/png"), dataUrl: await readDataUrl(file),
    };
  }
  const { text, summary } = await readFileText(file);
  return {
    id: `assistant-document-${n}-${crypto.randomUUID()}`, kind: "document", name: file.name || `document-${n + 1}`,
    mimeType: file.type || "application/octet-stream", extractedText: text, summary,
  };
}

export function useComposerAttachments() {
  const [parseStates, setParseStates] = useState<Record<string, AttachmentParseState>>({});
  const timers = useRef(new Map<string, ReturnType<typeof setInterval>>());
  const stopTimer = useCallback((id: string) => {
    clearInterval(timers.current.get(id));
    timers.current.delete(id);
  }, []);
  useEffect(() => () => timers.current.forEach((timer) => clearInterval(timer)), []);

  const setState = (id: string, state: AttachmentParseState | null) =>
    setParseStates((current) => {
      const next = { ...current };
      if (state) next[id] = state;
      else delete next[id];
      return next;
    });

  const addFiles = useCallback((files: readonly File[]) => {
    const store = useAssistantStore.getState();
    files.forEach((file, offset) => {
      const n = store.draftAttachments.length + offset;
      const id = `assistant-upload-${n}-${crypto.randomUUID()}`;
      store.addDraftAttachment({
        id, kind: "document", name: file.name || `document-${n + 1}`, mimeType: file.type || "application/octet-stream", extractedText: "", summary: "",
      });
      setState(id, { progress: 8, status: "parsing" });
      timers.current.set(id, setInterval(() => setParseStates((current) => {
        const state = current[id];
        return state?.status === "parsing" ? { ...current, [id]: { ...state, progress: nextParseProgress(state.progress) } } : current;
      }), 180));
      attachmentOf(file, n).then(
        (attachment) => {
          stopTimer(id);
          const live = useAssistantStore.getState();
          if (!live.draftAttachments.some((held) => held.id === id)) return;
          live.replaceDraftAttachment(id, attachment);
          setState(id, null);
        },
        (error: unknown) => {
          stopTimer(id);
          if (!useAssistantStore.getState().draftAttachments.some((held) => held.id === id)) return;
          const message = error instanceof Error && error.message ? error.message : parseFailedMessage;
          setState(id, { progress: 100, status: "error", errorMessage: message });
        },
      );
    });
  }, [stopTimer]);

  const remove = useCallback((id: string) => {
    stopTimer(id);
    setState(id, null);
    useAssistantStore.getState().removeDraftAttachment(id);
  }, [stopTimer]);

  const states = Object.values(parseStates);
  return {
    parseStates, addFiles, remove,
    parsing: states.some((state) => state.status === "parsing"),
    failures: states.filter((state) => state.status === "error").length,
  };
}
