export interface FakeHostedService {
  webBase: string;
  apiBase: string;
  caBundle: string;
  storageBase: string;
  request(
    method: string,
    route: string,
    body?: unknown,
  ): Promise<{ status: number; headers: Record<string, unknown>; text: string }>;
  control(method: string, route: string, body?: unknown): Promise<any>;
  close(): Promise<void>;
}

export function startFakeHostedService(): Promise<FakeHostedService>;
