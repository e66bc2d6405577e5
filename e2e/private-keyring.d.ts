export interface PrivateKeyring {
  env: { DBUS_SESSION_BUS_ADDRESS: string };
  lookup(key: string): string | null;
  store(key: string, value: string): void;
  stop(): void;
}

export function startPrivateKeyring(): Promise<PrivateKeyring>;
