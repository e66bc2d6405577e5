// The legacy asset migration in the real window: a fresh Linux install has no
// old document store, which counts as nothing to move, so the first start sets
// the flag in storage.json, and looking for the old store does not create it.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { describe, it } from "node:test";
import { launchApp, privateHome } from "./harness.js";
import { waitUntil } from "./window-tools.js";

describe("the legacy asset migration", () => {
  it(
    "marks a fresh workspace migrated at the first start without making the old store",
    { timeout: 120000 },
    async () => {
      const home = privateHome();
      const app = await launchApp({ home });
      try {
        const storageJson = path.join(home.env.XDG_CONFIG_HOME, "app.tavorin.desktop", "storage.json");
        await waitUntil(
          async () => (await app.invoke("get_storage_config")).value?.legacyAssetsMigrated === true,
          30000,
          250,
        );
        assert.equal(JSON.parse(readFileSync(storageJson, "utf8")).legacyAssetsMigrated, true);
        const names = await app.driver.executeAsyncScript(
          "const done = arguments[arguments.length - 1]; indexedDB.databases().then((dbs) => done(dbs.map((db) => db.name)), () => done(null));",
        );
        assert.ok(Array.isArray(names), "indexedDB.databases() answers in the window");
        assert.ok(!names.includes("tavorin-files"));
      } finally {
        await app.close();
      }
    },
  );
});
