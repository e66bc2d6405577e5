// The document reader's worker: one request in, one answer or error sentence
// out, marked as the reader's (pdf.js, once loaded, posts on this port too).
// The page ends the worker when it runs past its time.
import { readDocument, type DocumentReadRequest } from "./document-reading";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<DocumentReadRequest>) => void) | null;
  postMessage(message: unknown): void;
};

scope.onmessage = (event) => {
  readDocument(event.data).then(
    (value) => scope.postMessage({ reader: true, value }),
    (error: unknown) =>
      scope.postMessage({
        reader: true,
        error: error instanceof Error && error.message ? error.message : String(error),
      }),
  );
};
