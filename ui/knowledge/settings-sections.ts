// What the knowledge base shows on the settings page. Kept apart from the
// index, whose services bring the document libraries that the first page of
// the window must not wait for.
export { VectorDatabaseSettingsSection } from "./components/vector-database-settings-section";
