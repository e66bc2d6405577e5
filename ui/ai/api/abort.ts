// The error every cancelled AI call fails with; callers test its name.

export const abortMessage = "The request was aborted.";

export function abortError(): Error {
  const error = new Error(abortMessage);
  error.name = "AbortError";
  return error;
}

export function isAbortError(error: unknown): boolean {
  return error instanceof Error && error.name === "AbortError";
}

// Runs a native call that cannot itself be stopped: an abort before it starts
// skips it, an abort while it runs discards its answer.
export async function unlessAborted<T>(signal: AbortSignal | undefined, call: () => Promise<T>): Promise<T> {
  if (signal?.aborted) throw abortError();
  const answer = await call();
  if (signal?.aborted) throw abortError();
  return answer;
}
