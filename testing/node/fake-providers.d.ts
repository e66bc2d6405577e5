export interface FakeProviderRequest {
  method: string;
  target: string;
  route: string;
  headers: Record<string, string | string[] | undefined>;
  body: unknown;
}

export interface FakeProviders {
  baseUrl: string;
  key: string;
  requests: FakeProviderRequest[];
  // Routes: "POST /v1/responses", "POST /v1/messages", "POST :generateContent", "POST /v1/sonar", "POST /search",
  // and the key checks "GET /v1/models" and "GET /v1beta/models".
  script(route: string, reply: { status: number; body: unknown }): void;
  close(): Promise<void>;
}

export function startFakeProviders(options?: { key?: string }): Promise<FakeProviders>;
