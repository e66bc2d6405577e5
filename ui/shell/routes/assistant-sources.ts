// What the assistant reads of other parts, handed to it by the shell: the
// knowledge index's searches, a project's frameworks and its planning
// narratives (led by the strategy brief, in the chosen versions).
import type { AssistantProjectSources } from "../../assistant/services/project-context-sources";
import { knowledgeVectorIndex } from "../../knowledge/services/knowledge-vector-index";
import { frameworkService } from "../../projects/services/framework-service";
import { buildPlanningNarratives } from "../../projects/services/planning-narratives";
import { readStrategyWorkspace } from "../../projects/services/strategy-workspace";

export const assistantProjectSources: AssistantProjectSources = {
  index: {
    searchForChat: (projectId, query, options, filters) => knowledgeVectorIndex.searchForChat(projectId, query, options, filters),
    searchPlanning: (projectId, query, options, keys) => knowledgeVectorIndex.searchPlanning(projectId, query, options, keys),
  },
  listFrameworks: (projectId) => frameworkService.listProjectFrameworks(projectId),
  buildNarratives: ({ frameworks, scqaEntries, metadata, versionChoices }) =>
    buildPlanningNarratives({
      frameworks, scqaEntries, strategyContext: readStrategyWorkspace(metadata),
      versionPreference: { defaultMode: "latest", selectedVersionIdsByFrameworkId: versionChoices },
    }).map((narrative) => ({ title: narrative.title, narrative: narrative.narrative, versionLabel: narrative.versionLabel })),
  syncPlanning: (projectId, frameworks, scqaEntries) => knowledgeVectorIndex.syncProjectPlanning(projectId, frameworks, scqaEntries),
  syncKnowledge: (projectId, notes, documents) => knowledgeVectorIndex.syncProject(projectId, notes, documents),
};
