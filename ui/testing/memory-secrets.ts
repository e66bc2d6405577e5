// An in-memory credential store put in front of a native test workspace, for
// tests that run beside others in one keyring session: the native keyring is
// shared by every test file running at once, this map is the test's own.
import type { NativeTestBridge } from "./native-test-bridge";

export function useMemorySecrets(bridge: NativeTestBridge): Map<string, string> {
  const secrets = new Map<string, string>();
  bridge.override("secure_store_secret", (args) => {
    secrets.set(String(args.secretId), String(args.value));
    return null;
  });
  bridge.override("secure_read_secret", (args) => secrets.get(String(args.secretId)) ?? null);
  bridge.override("secure_delete_secret", (args) => {
    secrets.delete(String(args.secretId));
    return null;
  });
  return secrets;
}
