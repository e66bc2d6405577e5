// Starts the legacy asset migration once per start of the front end, in the
// desktop shell only, without waiting for it (also while the setup wizard shows).
import { useEffect } from "react";
import { isDesktopShell } from "../../bridge";
import { migrateLegacyAssets } from "./migrate-legacy-assets";

let started = false;

export function useLegacyAssetMigration(): void {
  useEffect(() => {
    if (started || !isDesktopShell()) return;
    started = true;
    migrateLegacyAssets().catch((error: unknown) => console.error("Legacy storage migration failed", error));
  }, []);
}
