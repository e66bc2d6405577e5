// The meeting-notes part: the session's page and its route, the engine choice
// of the Capture step, and the sessions as the knowledge page lists them.
export { createMeetingRoutes } from "./routes/meeting-routes";
export { knowledgeMeetings } from "./knowledge-meetings";
