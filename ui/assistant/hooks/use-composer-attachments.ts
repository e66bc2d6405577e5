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
      id: `assistant-image-${n}-${crypto.randomUUID()}`,
      kind: "image",
      name: file.name || `image-${n + 1}.${jpeg ? "jpg" : "png"}`,
      mimeType: file.type || (jpeg ? "image/jpeg" : "image/png"),
      dataUrl: await readDataUrl(file),
    };
  }
  const { text, summary } = await readFileText(file);
  return {
    id: `assistant-document-${n}-${crypto.randomUUID()}`,
    kind: "document",
    name: file.name || `document-${n + 1}`,
    mimeType: file.type || "application/octet-stream",
    extractedText: text,
    summary,
  };
}

// Where a composer keeps its attachments: the assistant page's draft, or the
// mini chat's own list while it is not linked to the page.
export interface AttachmentList {
  list(): readonly AssistantAttachment[];
  add(attachment: AssistantAttachment): void;
  replace(id: string, attachment: AssistantAttachment): void;
  remove(id: string): void;
}

export const draftAttachmentList: AttachmentList = {
  list: () => useAssistantStore.getState().draftAttachments,
  add: (attachment) => useAssistantStore.getState().addDraftAttachment(attachment),
  replace: (id, attachment) => useAssistantStore.getState().replaceDraftAttachment(id, attachment),
  remove: (id) => useAssistantStore.getState().removeDraftAttachment(id),
};

export function useComposerAttachments(target: AttachmentList = draftAttachmentList) {
  const held = useRef(target);
  held.current = target;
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

  const addFiles = useCallback(
    (files: readonly File[]) => {
      const list = held.current;
      const start = list.list().length;
      files.forEach((file, offset) => {
        const n = start + offset;
        const id = `assistant-upload-${n}-${crypto.randomUUID()}`;
        list.add({
          id,
          kind: "document",
          name: file.name || `document-${n + 1}`,
          mimeType: file.type || "application/octet-stream",
          extractedText: "",
          summary: "",
        });
        setState(id, { progress: 8, status: "parsing" });
        timers.current.set(
          id,
          setInterval(
            () =>
              setParseStates((current) => {
                const state = current[id];
                return state?.status === "parsing"
                  ? { ...current, [id]: { ...state, progress: nextParseProgress(state.progress) } }
                  : current;
              }),
            180,
          ),
        );
        attachmentOf(file, n).then(
          (attachment) => {
            stopTimer(id);
            if (!list.list().some((waiting) => waiting.id === id)) return;
            list.replace(id, attachment);
            setState(id, null);
          },
          (error: unknown) => {
            stopTimer(id);
            if (!list.list().some((waiting) => waiting.id === id)) return;
            const message = error instanceof Error && error.message ? error.message : parseFailedMessage;
            setState(id, { progress: 100, status: "error", errorMessage: message });
          },
        );
      });
    },
    [stopTimer],
  );

  const remove = useCallback(
    (id: string) => {
      stopTimer(id);
      setState(id, null);
      held.current.remove(id);
    },
    [stopTimer],
  );

  const states = Object.values(parseStates);
  return {
    parseStates,
    addFiles,
    remove,
    parsing: states.some((state) => state.status === "parsing"),
    failures: states.filter((state) => state.status === "error").length,
  };
}
