// The pages of a project's actions section, loaded when first shown.
export { ActionsWorkspace } from "../components/artifacts/actions-workspace";
