// Reading a document off the page's thread: each request gets a worker of its
// own, which is ended when the answer is in or when the time bound has passed,
// so a file that is slow or hostile to read can stop neither the window nor
// the next request, and all the memory it took goes with its worker. Where no
// worker exists (the test runner), the same code runs in place.
import type { DocumentReadRequest } from "./document-reading";

export const readTimeoutMs = 20_000;
export const readTimeoutMessage = "This file took too long to read, so reading it was stopped.";
export const readFailedMessage = "This file could not be read.";

function inWorker<T>(request: DocumentReadRequest, timeoutMs: number): Promise<T> {
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL("./document-reader.worker.ts", import.meta.url), { type: "module" });
    const finish = () => {
      clearTimeout(timer);
      worker.terminate();
    };
    const timer = setTimeout(() => {
      finish();
      reject(new Error(readTimeoutMessage));
    }, timeoutMs);
    worker.onmessage = (event: MessageEvent<{ value?: T; error?: string }>) => {
      finish();
      if (event.data.error !== undefined) reject(new Error(event.data.error || readFailedMessage));
      else resolve(event.data.value as T);
    };
    worker.onerror = (event) => {
      event.preventDefault();
      finish();
      reject(new Error(readFailedMessage));
    };
    worker.postMessage(request);
  });
}

export async function readDocumentOffThread<T>(request: DocumentReadRequest, timeoutMs = readTimeoutMs): Promise<T> {
  if (typeof Worker !== "undefined" && typeof window !== "undefined") return inWorker<T>(request, timeoutMs);
  const { readDocument } = await import("./document-reading");
  return (await readDocument(request)) as T;
}
