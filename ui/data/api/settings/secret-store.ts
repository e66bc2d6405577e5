// The front end's door to the operating system's credential store, where API
// keys live instead of the database. Ids are "provider-key:<provider>" and
// "search-key:<provider>".
//
// A failed read is an error, not "no secret": callers that took it for a
// missing key could later overwrite or delete a key that is still stored; so is
// an answer that is neither a text nor null.
import { invoke, invokeChecked, z } from "../../../bridge";

export const providerSecretId = (provider: string) => `provider-key:${provider}`;
export const searchSecretId = (provider: string) => `search-key:${provider}`;

export async function readSecret(secretId: string): Promise<string | null> {
  try {
    return await invokeChecked("secure_read_secret", { secretId }, z.nullable(z.string()));
  } catch (error) {
    console.error(`Failed to read secret "${secretId}" from keychain`, error);
    throw error;
  }
}

export async function storeSecret(secretId: string, value: string): Promise<void> {
  try {
    await invoke("secure_store_secret", { secretId, value });
  } catch (error) {
    console.error(`Failed to store secret "${secretId}" in keychain`, error);
    throw error;
  }
}

export async function deleteSecret(secretId: string): Promise<void> {
  await invoke("secure_delete_secret", { secretId });
}

export interface SecretStore {
  readSecret(secretId: string): Promise<string | null>;
  storeSecret(secretId: string, value: string): Promise<void>;
  deleteSecret(secretId: string): Promise<void>;
}

export const credentialStore: SecretStore = { readSecret, storeSecret, deleteSecret };
