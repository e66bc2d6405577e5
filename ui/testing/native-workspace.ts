// Vitest set-up for tests that run against the real native core: each test gets
// its own `tavorin-headless` with an empty, freshly migrated workspace, installed
// as the page's bridge, and stopped (its folders removed) after the test.
import { afterEach, beforeEach } from "vitest";
import { NativeTestBridge, type NativeTestBridgeOptions } from "./native-test-bridge";

export function useNativeWorkspace(options: NativeTestBridgeOptions = {}): () => NativeTestBridge {
  let bridge: NativeTestBridge | undefined;
  beforeEach(async () => {
    bridge = (await NativeTestBridge.start(options)).install();
  });
  afterEach(async () => {
    await bridge?.stop();
    bridge = undefined;
  });
  return () => {
    if (!bridge) throw new Error("The native workspace is only available inside a test.");
    return bridge;
  };
}
