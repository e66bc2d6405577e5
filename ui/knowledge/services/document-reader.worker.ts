// The document reader's worker: one request in, one answer or error sentence
// out. The page ends the worker when it runs past its time.
import { readDocument, type DocumentReadRequest } from "./document-reading";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<DocumentReadRequest>) => void) | null;
  postMessage(message: unknown): void;
};

scope.onmessage = (event) => {
  readDocument(event.data).then(
    (value) => scope.postMessage({ value }),
    (error: unknown) => scope.postMessage({ error: error instanceof Error && error.message ? error.message : String(error) }),
  );
};
