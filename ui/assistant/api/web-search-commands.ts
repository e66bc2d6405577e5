// The two web searches the assistant grounds answers in: the hosted search of
// a signed-in account and Tavily with the user's key. Their answers are read
// leniently by the caller, field by field.
import { invokeChecked, z } from "../../bridge";

export function hostedWebSearch(query: string, requestId: string): Promise<unknown> {
  return invokeChecked("velomar_zevra_search", { body: { maxResults: 5, query, requestId } }, z.unknown());
}

export function tavilyWebSearch(apiKey: string, query: string): Promise<unknown> {
  return invokeChecked("tavily_search", { apiKey, query }, z.unknown());
}
