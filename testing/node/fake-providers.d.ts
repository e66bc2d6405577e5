export interface FakeProviderRequest {
  method: string;
  target: string;
  route: string;
  headers: Record<string, string | string[] | undefined>;
  body: unknown;
}

export interface FakeUploadPart {
  name: string;
  fileName: string | null;
  contentType: string | null;
  size: number;
  value?: string; // a part without a file name
}

export type TranscriptionScenario =
  "byFormat" | "verbose" | "diarized" | "textOnly" | "refusedKey" | "notJson" | "stall";

export interface FakeProviders {
  baseUrl: string;
  key: string;
  requests: FakeProviderRequest[];
  // The parts of every upload to "POST /v1/audio/transcriptions", in order.
  uploads: FakeUploadPart[][];
  transcriptionScenario(name: TranscriptionScenario): void;
  // Routes: "POST /v1/responses", "POST /v1/messages", "POST :generateContent", "POST /v1/sonar", "POST /search",
  // and the key checks "GET /v1/models" and "GET /v1beta/models".
  script(route: string, reply: { status: number; body: unknown }): void;
  close(): Promise<void>;
}

export function startFakeProviders(options?: { key?: string }): Promise<FakeProviders>;
