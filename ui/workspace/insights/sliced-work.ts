// Work written as a generator that pauses between steps: run to its end at
// once, or a slice at a time with the page's other tasks in between, so a large
// project's readings never hold the main thread for long.
export function runToEnd<T>(steps: Generator<void, T, void>): T {
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
  }
}

export const sliceMs = 8;

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

export async function runInSlices<T>(steps: Generator<void, T, void>, budgetMs = sliceMs): Promise<T> {
  let sliceStart = performance.now();
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
    if (performance.now() - sliceStart >= budgetMs) {
      await nextTask();
      sliceStart = performance.now();
    }
  }
}
