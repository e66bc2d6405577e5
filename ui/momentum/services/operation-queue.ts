// One first-in-first-out queue of asynchronous operations: each starts only
// after the one before it has settled, in the order they were queued. The
// progression service runs every write through it, so two awards that
// overlap in time still read and write the profile one after the other.
export class OperationQueue {
  private tail: Promise<unknown> = Promise.resolve();

  run<T>(operation: () => Promise<T>): Promise<T> {
    const result = this.tail.then(operation, operation);
    // A failed operation must not stop the ones queued after it.
    this.tail = result.catch(() => undefined);
    return result;
  }
}
