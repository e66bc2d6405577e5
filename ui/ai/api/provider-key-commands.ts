// The live check of a cloud provider's API key through the provider's own
// service. An answer of another shape counts as a refused key.
import { invokeChecked, z } from "../../bridge";

const validationSchema = z.catch(z.nullable(z.looseObject({ isValid: z.optional(z.unknown()) })), null);

export async function checkProviderApiKey(provider: string, apiKey: string): Promise<boolean> {
  return (await invokeChecked("validate_provider_api_key", { provider, apiKey }, validationSchema))?.isValid === true;
}
