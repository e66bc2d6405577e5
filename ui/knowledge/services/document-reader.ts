// Reading a document off the page's thread, in a worker that is kept between
// requests and ended when a request runs past the time bound, so a file that
// is slow or hostile to read can stop neither the window nor the next request,
// and the memory it took goes with its worker. A request that finds the
// worker busy gets one of its own. Where no worker exists (the test runner),
// the same code runs in place.
import type { DocumentReadRequest } from "./document-reading";

export const readTimeoutMs = 20_000;
export const readTimeoutMessage = "This file took too long to read, so reading it was stopped.";
export const readFailedMessage = "This file could not be read.";

let idle: Worker | null = null;

function takeWorker(): Worker {
  const worker = idle ?? new Worker(new URL("./document-reader.worker.ts", import.meta.url), { type: "module" });
  idle = null;
  return worker;
}

function giveBack(worker: Worker): void {
  worker.onmessage = null;
  worker.onerror = null;
  if (idle) worker.terminate();
  else idle = worker;
}

function inWorker<T>(request: DocumentReadRequest, timeoutMs: number): Promise<T> {
  return new Promise((resolve, reject) => {
    const worker = takeWorker();
    const timer = setTimeout(() => {
      worker.terminate();
      reject(new Error(readTimeoutMessage));
    }, timeoutMs);
    worker.onmessage = (event: MessageEvent<{ reader?: boolean; value?: T; error?: string } | null>) => {
      if (event.data?.reader !== true) return;
      clearTimeout(timer);
      giveBack(worker);
      if (event.data.error !== undefined) reject(new Error(event.data.error || readFailedMessage));
      else resolve(event.data.value as T);
    };
    worker.onerror = (event) => {
      event.preventDefault();
      clearTimeout(timer);
      worker.terminate();
      reject(new Error(readFailedMessage));
    };
    worker.postMessage(request);
  });
}

export async function readDocumentOffThread<T>(request: DocumentReadRequest, timeoutMs = readTimeoutMs): Promise<T> {
  if (typeof Worker !== "undefined" && typeof window !== "undefined") return inWorker<T>(request, timeoutMs);
  // The built page always has workers; leaving the readers out of its own
  // scripts keeps mammoth and the zip code out of the page.
  if (import.meta.env.PROD) throw new Error(readFailedMessage);
  const { readDocument } = await import("./document-reading");
  return (await readDocument(request)) as T;
}
