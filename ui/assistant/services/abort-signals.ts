// Abort signals made of others: one that fires when any of its sources fires,
// and one that also fires after a time limit. Each gives back a release
// function that clears its timer and stops listening to the sources.
import { abortError } from "../../ai";

export interface LinkedSignal {
  signal: AbortSignal;
  release: () => void;
}

export function linkSignals(sources: readonly (AbortSignal | undefined)[], timeoutMs?: number): LinkedSignal {
  const controller = new AbortController();
  const present = sources.filter((source): source is AbortSignal => source !== undefined);
  const abort = () => controller.abort();
  let timer: ReturnType<typeof setTimeout> | undefined;
  if (present.some((source) => source.aborted)) controller.abort();
  else {
    for (const source of present) source.addEventListener("abort", abort, { once: true });
    if (timeoutMs !== undefined) timer = setTimeout(abort, timeoutMs);
  }
  return {
    signal: controller.signal,
    release: () => {
      if (timer !== undefined) clearTimeout(timer);
      for (const source of present) source.removeEventListener("abort", abort);
    },
  };
}

// The call's answer, or an AbortError as soon as the signal fires: native
// calls run to completion whatever the signal, so a time limit must not wait
// for them.
export function abortable<T>(call: Promise<T>, signal: AbortSignal): Promise<T> {
  if (signal.aborted) return Promise.reject(abortError());
  return new Promise<T>((resolve, reject) => {
    const onAbort = () => reject(abortError());
    signal.addEventListener("abort", onAbort, { once: true });
    call.then(resolve, reject).finally(() => signal.removeEventListener("abort", onAbort));
  });
}

// The task's answer, or the fallback when it fails, is aborted or overruns.
export async function withinTime<T>(
  task: () => Promise<T>,
  timeoutMs: number | undefined,
  fallback: T,
  signal?: AbortSignal,
): Promise<T> {
  const linked = linkSignals([signal], timeoutMs);
  try {
    return await abortable((async () => task())(), linked.signal);
  } catch {
    return fallback;
  } finally {
    linked.release();
  }
}
