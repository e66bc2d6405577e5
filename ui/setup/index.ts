// What other parts of the front end use of the setup pages: the wizard and
// the storage configuration read, the updater's findings.
export { LazySetupWizard } from "./wizard/lazy-setup-wizard";
export { getStorageConfig, storageQueryKeys, type StorageConfigResponse } from "./api/storage-commands";
export { settingsSearchSchema } from "./settings/settings-search";
export { AppUpdateNotifier } from "./about/app-update-notifier";
export { useAvailableUpdate, type AvailableUpdate } from "./about/use-available-update";
export { ProductTourController } from "./tour/product-tour-controller";
export { useLegacyAssetMigration } from "./migration/use-legacy-asset-migration";
