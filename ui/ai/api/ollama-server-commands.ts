// The local Ollama server's commands that the setup wizard and the assistant
// both use: its status, the verified install and the start of the server.
import { invoke, z } from "../../bridge";

const ollamaStatusSchema = z.looseObject({
  installed: z.boolean(),
  running: z.boolean(),
  version: z.nullish(z.string()),
  gpuName: z.nullish(z.string()),
  os: z.nullish(z.string()),
  modelCount: z.nullish(z.number()),
});

const installResultSchema = z.looseObject({ success: z.boolean(), message: z.catch(z.string(), "") });
const wizardStateSchema = z.looseObject({ installWizardCompleted: z.boolean() });

export type OllamaStatus = z.infer<typeof ollamaStatusSchema>;
export type OllamaInstallResult = z.infer<typeof installResultSchema>;

function read<T>(schema: z.ZodMiniType<T>, command: string, value: unknown): T {
  const result = schema.safeParse(value);
  if (!result.success) throw new Error(`The answer of ${command} could not be read.`);
  return result.data;
}

export async function checkOllamaStatus(): Promise<OllamaStatus> {
  return read(ollamaStatusSchema, "check_ollama_status", await invoke("check_ollama_status"));
}

// Only called after the user agreed in a confirmation dialog that says what
// is downloaded and how it is checked.
export async function installOllamaConfirmed(): Promise<OllamaInstallResult> {
  return read(installResultSchema, "install_ollama", await invoke("install_ollama", { confirmedUnverifiedDownload: true }));
}

export async function startOllamaService(parallel: number, computeBackends: string[] | null): Promise<void> {
  await invoke("start_ollama_service", { parallel, computeBackends });
}

export async function readInstallWizardCompleted(): Promise<boolean> {
  return read(wizardStateSchema, "get_storage_config", await invoke("get_storage_config")).installWizardCompleted;
}
