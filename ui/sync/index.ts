// What the rest of the window uses of sync: the status rule, its labels and
// the hook that keeps it current.
export * from "./sync-rail-status";
export { useSyncRailStatus } from "./use-sync-rail-status";
