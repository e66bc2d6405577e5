// Research feeds and insights: for now, the reads of the recommendations and
// progress notes the insights pages keep per project.
export * from "./services/insight-records";
