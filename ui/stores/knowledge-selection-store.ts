// The item selected in each project's knowledge base, in memory only. Setting a
// project's entry always replaces it, so re-selecting an item is still an event.
import { create } from "zustand";

export type KnowledgeItemType = "document" | "note" | "meeting_notes";

export interface SelectedKnowledgeItem {
  itemId: string;
  itemType: KnowledgeItemType;
}

interface KnowledgeSelectionStore {
  selectedKnowledgeItems: Record<string, SelectedKnowledgeItem | null>;
  setSelectedKnowledgeItem(projectId: string, item: SelectedKnowledgeItem | null): void;
}

export const useKnowledgeSelectionStore = create<KnowledgeSelectionStore>()((set) => ({
  selectedKnowledgeItems: {},
  setSelectedKnowledgeItem: (projectId, item) =>
    set((state) => ({ selectedKnowledgeItems: { ...state.selectedKnowledgeItems, [projectId]: item } })),
}));
