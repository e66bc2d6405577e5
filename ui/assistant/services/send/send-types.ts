// What one assistant send is given: the composer's text and files, the web
// search switch, the thread in the address, the settings and models, and the
// attached project's data.
import type { AssistantAttachment } from "../../../ai";
import type { AssistantSettings, Document, FrameworkBundle, Note, Project, ScqaEntry, Task } from "../../../data";
import type { NarrativeSource, SourceModes } from "../context/context-types";
import type { SendModels } from "./send-models";

export interface ProjectContextData {
  project: Project;
  frameworks: FrameworkBundle[];
  scqaEntries: ScqaEntry[];
  narratives: NarrativeSource[];
  tasks: Task[];
  notes: Note[];
  documents: Document[];
}

export interface SendRequest {
  text: string;
  attachments?: AssistantAttachment[];
  webSearch: boolean;
  // Whether the hosted search may be asked first (a signed-in account).
  signedIn?: boolean;
  // The thread named by the page's address, or null on a new chat.
  routeThreadId: string | null;
  settings: AssistantSettings;
  models: SendModels;
  projectData: ProjectContextData | null;
  sourceModes: SourceModes;
  // A send from the mini chat: its own reasoning, detail and format, fixed
  // retrieval budgets without time limits, no follow-ups and no generated
  // title. It names the thread it makes and clears its own draft.
  mini?: { newThreadTitle: string; onThreadCreated: (threadId: string) => void };
}
