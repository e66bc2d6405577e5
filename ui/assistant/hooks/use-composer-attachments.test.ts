// @vitest-environment jsdom
import { act, renderHook, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { registerFileTextExtraction, type FileText } from "../../workspace/file-text-extraction";
import { useAssistantStore } from "../stores/assistant-store";
import { nextParseProgress, parseFailuresText, useComposerAttachments } from "./use-composer-attachments";

describe("composer attachments", () => {
  const reads = new Map<string, { resolve: (text: FileText) => void; reject: (error: Error) => void }>();
  let unregister = () => {};
  beforeEach(() => {
    useAssistantStore.getState().clearDraftAttachments();
    unregister = registerFileTextExtraction({
      accept: ".pdf,.txt",
      readFile: (file) => new Promise((resolve, reject) => reads.set(file.name, { resolve, reject })),
    });
  });
  afterEach(() => {
    unregister();
    reads.clear();
  });
  const drafts = () => useAssistantStore.getState().draftAttachments;

  it("replaces the placeholder with the document's text, and drops the result of a file removed while it was read", async () => {
    const { result } = renderHook(() => useComposerAttachments());
    act(() =>
      result.current.addFiles([
        new File(["a"], "kept.txt", { type: "text/plain" }),
        new File(["b"], "gone.txt", { type: "text/plain" }),
      ]),
    );
    expect(drafts().map((held) => held.id)).toEqual([
      expect.stringMatching(/^assistant-upload-0-/),
      expect.stringMatching(/^assistant-upload-1-/),
    ]);
    expect(result.current.parsing).toBe(true);
    act(() => result.current.remove(drafts()[1]!.id));
    await act(async () => {
      reads.get("gone.txt")!.resolve({ text: "late", summary: "late" });
      reads.get("kept.txt")!.resolve({ text: "Berths cost 40.", summary: "Berths cost 40." });
    });
    await waitFor(() => expect(result.current.parsing).toBe(false));
    expect(drafts()).toEqual([
      {
        id: expect.stringMatching(/^assistant-document-0-/),
        kind: "document",
        name: "kept.txt",
        mimeType: "text/plain",
        extractedText: "Berths cost 40.",
        summary: "Berths cost 40.",
      },
    ]);
  });

  it("keeps a file that could not be read with its error, counted until it is removed", async () => {
    const { result } = renderHook(() => useComposerAttachments());
    act(() => result.current.addFiles([new File(["x"], "broken.pdf")]));
    await act(async () => reads.get("broken.pdf")!.reject(new Error("")));
    await waitFor(() => expect(result.current.failures).toBe(1));
    expect(Object.values(result.current.parseStates)).toEqual([
      { progress: 100, status: "error", errorMessage: "Could not parse this file. Remove it and try again." },
    ]);
    act(() => result.current.remove(drafts()[0]!.id));
    expect(result.current.failures).toBe(0);
    expect(drafts()).toEqual([]);
  });

  it("reads a picture as an image attachment without the document readers", async () => {
    const { result } = renderHook(() => useComposerAttachments());
    act(() => result.current.addFiles([new File([new Uint8Array([137, 80, 78, 71])], "", { type: "image/png" })]));
    await waitFor(() => expect(result.current.parsing).toBe(false));
    expect(drafts()).toEqual([
      {
        id: expect.stringMatching(/^assistant-image-0-/),
        kind: "image",
        name: "image-1.png",
        mimeType: "image/png",
        dataUrl: "data:image/png;base64,iVBORw==",
      },
    ]);
    expect(reads.size).toBe(0);
  });

  it("climbs in smaller steps and holds below complete", () => {
    const seen = [8];
    for (let step = 0; step < 30; step += 1) seen.push(nextParseProgress(seen.at(-1)!));
    expect(seen.slice(0, 9)).toEqual([8, 17, 26, 35, 44, 53, 58, 63, 68]);
    expect(seen.at(-1)).toBe(92);
  });

  it.each([
    [1, "Could not finish parsing 1 file. Remove the file or try another upload."],
    [2, "Could not finish parsing 2 files. Remove the files or try another upload."],
  ])("words %i failure(s)", (count, text) => {
    expect(parseFailuresText(count)).toBe(text);
  });
});
