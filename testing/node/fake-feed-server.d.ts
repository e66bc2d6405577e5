export interface FakeFeedItem {
  title: string;
  link: string;
  guid?: string;
  date?: string;
  summary?: string;
  author?: string;
}

export interface FakeFeedServer {
  baseUrl: string;
  peer: string;
  caBundle: string | null;
  requests: string[];
  targets: string[];
  serve(path: string, body: string, type?: string): string;
  close(): Promise<void>;
}

export function rssDocument(title: string, items: FakeFeedItem[]): string;
export function rdfDocument(title: string, items: FakeFeedItem[]): string;
export function atomDocument(title: string, entries: FakeFeedItem[]): string;
export function startFakeFeedServer(options?: { tls?: boolean }): Promise<FakeFeedServer>;
