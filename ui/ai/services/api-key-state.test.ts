import { afterEach, describe, expect, it } from "vitest";
import { ScriptedBridge } from "../../testing/scripted-bridge";
import { getApiKeyState, hasKeyForm, isApiKeyUsable, validateApiKey } from "./api-key-state";

const body = "A1b2C3d4E5f6G7h8";

describe("key forms", () => {
  it.each([
    ["openai", `sk-${body}`, true],
    ["openai", `sk-proj-${body}`, true],
    ["openai", `  sk-svcacct-${body}  `, true],
    ["openai", "sk-short", false],
    ["openai", `pk-${body}`, false],
    ["openai", `sk-${body} with space`, false],
    ["anthropic", `sk-ant-api03-${body}`, true],
    ["anthropic", `sk-ant-${body}`, true],
    ["anthropic", `sk-${body}`, false],
    ["gemini", `AIza${body}${body}`, true],
    ["gemini", `AIza${body}`, false],
    ["perplexity", `pplx-${body}`, true],
    ["perplexity", `sk-${body}`, false],
    ["mistral", `sk-${body}`, false],
  ])("%s key %j well-formed: %s", (provider, key, expected) => {
    expect(hasKeyForm(provider, key)).toBe(expected);
  });
});

describe("getApiKeyState", () => {
  const key = `sk-${body}`;
  it.each([
    ["no key", "", {}, "missing"],
    ["a key of the wrong form", "nope", { validation: { state: "valid" as const } }, "invalid"],
    ["a key being checked", key, { isPending: true, validation: { state: "invalid" as const } }, "pending"],
    ["a checked, valid key", key, { validation: { state: "valid" as const } }, "valid"],
    ["a checked, refused key", key, { validation: { state: "invalid" as const } }, "invalid"],
    ["a key that could not be checked", key, { validation: { state: "unverified" as const } }, "unverified"],
    ["a key nobody checked", key, {}, "unverified"],
  ])("%s", (_name, given, context, expected) => {
    expect(getApiKeyState("openai", given, context)).toBe(expected);
  });

  it("tells an unreadable key from a missing one, and uses neither", () => {
    expect(getApiKeyState("openai", undefined)).toBe("unreadable");
    expect(["missing", "invalid", "unreadable"].map((s) => isApiKeyUsable(s as never))).toEqual([false, false, false]);
    expect(["pending", "valid", "unverified"].map((s) => isApiKeyUsable(s as never))).toEqual([true, true, true]);
  });
});

describe("validateApiKey", () => {
  let bridge: ScriptedBridge | undefined;
  afterEach(() => bridge?.uninstall());

  it("checks only well-formed keys, live", async () => {
    bridge = new ScriptedBridge()
      .install()
      .on("validate_provider_api_key", (args) => ({ isValid: args.apiKey === `sk-${body}` }));
    expect(await validateApiKey("openai", "  ")).toBe("missing");
    expect(await validateApiKey("openai", "bad")).toBe("invalid");
    expect(bridge.calls).toEqual([]);
    expect(await validateApiKey("openai", ` sk-${body} `)).toBe("valid");
    expect(bridge.calls).toEqual([
      { cmd: "validate_provider_api_key", args: { provider: "openai", apiKey: `sk-${body}` } },
    ]);
    expect(await validateApiKey("openai", `sk-${body}x`)).toBe("invalid");
  });

  it("answers unverified when the check cannot run", async () => {
    bridge = new ScriptedBridge().install().on("validate_provider_api_key", () => {
      throw "openai validation failed with status: 500 Internal Server Error";
    });
    expect(await validateApiKey("openai", `sk-${body}`)).toBe("unverified");
  });
});
