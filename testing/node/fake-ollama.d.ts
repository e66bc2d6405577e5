export interface FakeOllamaRequest {
  method: string;
  path: string;
  body: unknown;
  /** When the request's head was read: its first bytes. */
  firstByteAt: number;
  receivedAt: number;
}

export interface FakeOllama {
  baseUrl: string;
  requests: FakeOllamaRequest[];
  // Entries are chunk objects, { gate: true } or { delayMs: n }.
  scriptChat(entries: Array<Record<string, unknown>>): void;
  release(): void;
  answerOneShot(answer: ((body: any) => string) | null): void;
  connections(): number;
  dropIdleConnections(): void;
  close(): Promise<void>;
}

export function startFakeOllama(options?: { embeddings?: boolean }): Promise<FakeOllama>;
