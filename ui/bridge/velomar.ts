// The hosted Velomar services as the signed-in user: usage and model reads of
// Tolvan, Marlux Engine and Zevra, the Zevra requests, and the Tolvan upload of
// a saved recording copy. Each resolves with the service's JSON unchanged (the
// readers of the account page take any shape) or rejects with the core's
// sentence ("Please sign in again.", "Access token expired.", ...).
import type { JsonValue } from "./ipc";
import { invoke } from "./ipc";

export const getVelomarUsage = () => invoke<JsonValue>("velomar_usage_get");
export const getTolvanUsage = () => invoke<JsonValue>("velomar_tolvan_usage");
export const getTolvanModels = () => invoke<JsonValue>("velomar_tolvan_models");
export const getMarluxStatus = () => invoke<JsonValue>("velomar_marlux_status");
export const getMarluxUsage = () => invoke<JsonValue>("velomar_marlux_usage");
export const getMarluxModels = () => invoke<JsonValue>("velomar_marlux_models");
export const searchWithZevra = (body: JsonValue) => invoke<JsonValue>("velomar_zevra_search", { body });
export const sendZevraEmail = (body: JsonValue) => invoke<JsonValue>("velomar_zevra_email_send", { body });
export const scheduleZevraEmail = (body: JsonValue) => invoke<JsonValue>("velomar_zevra_email_schedule", { body });

export interface TolvanUploadRequest {
  // A WAV copy in a "tavorin-recordings-" folder of the temporary folder; the
  // core refuses any other path.
  filePath: string;
  // "lite", "standard" or "advanced".
  model: string;
  sourceType?: string;
  language?: string;
  prompt?: string;
  diarizationRequested?: boolean;
  clientJobId?: string;
}

export const transcribeWithTolvan = (request: TolvanUploadRequest) =>
  invoke<JsonValue>("velomar_tolvan_transcribe_file", { ...request });
