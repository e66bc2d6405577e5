// The files and knowledge base subsystem: text extraction and previews, the
// embeddings and vector index, the knowledge service and its pages.
export * from "./services/document-extraction";
export * from "./services/embeddings";
export * from "./services/file-assets";
export * from "./services/knowledge-cleanup";
export * from "./services/knowledge-search";
export * from "./services/knowledge-service";
export * from "./services/knowledge-text";
export * from "./services/knowledge-vector-index";
export * from "./services/note-text";
