// The front end's structure checks, run by `make test`. They keep the layers
// pointing one way: no import cycles; only `ui/bridge` touches the native
// bridge object. The shared layers stand in one order, each importing only
// those below it: the bridge, the data layer, the window's stores, the shared
// components, the addresses and navigation actions, the AI providers' client,
// momentum, and on top the workspace: the project reads and writes more than
// one part uses (planning narratives, the strategy brief, frameworks, tasks,
// artifacts and risks, the knowledge search entry points). A part of the
// front end (setup, knowledge, projects, assistant, ...) imports only the
// shared layers, never another part nor the shell; what two parts both need
// moves down into the workspace, or the shell hands it in (the knowledge
// search is registered there). The shell on top assembles the parts and may
// import any of their files. So no two parts, nor a part and the shell, can
// form a folder cycle. A test may render the assembled shell around what it
// tests. A native command is called only from a file under an `api/` folder,
// which names the command once and checks its answer against a schema. Local
// storage is reached only through the data layer's guarded store, under a key
// of its one list. A hook names every value it reads among its dependencies;
// what must be read fresh without re-running the effect goes through
// useEffectEvent.
import importX from "eslint-plugin-import-x";
import reactHooks from "eslint-plugin-react-hooks";
import * as typescriptParser from "./scripts/lint/typescript-parser.js";

const sharedLayers = ["bridge", "data", "stores", "components", "routing", "ai", "momentum", "workspace"];
const parts = ["setup", "knowledge", "projects", "assistant", "meetings", "insights", "account", "sync"];
const folder = (name) => `./ui/${name}`;

const layerMessages = {
  bridge: "The bridge is the bottom layer and imports nothing of the front end.",
  data: "The data layer imports only the bridge and the test fakes.",
};

function boundaryZones({ shellAllowed }) {
  const layerZones = sharedLayers.map((layer, index) => ({
    target: folder(layer),
    from: [
      ...sharedLayers.slice(index + 1),
      ...parts,
      ...(shellAllowed ? [] : ["shell"]),
      ...(layer === "bridge" ? ["testing"] : []),
    ].map(folder),
    message:
      layerMessages[layer] ??
      `The ${layer} layer imports only the layers below it (${sharedLayers.slice(0, index).join(", ")}).`,
  }));
  const partZones = parts.map((part) => ({
    target: folder(part),
    from: [...parts.filter((other) => other !== part), ...(shellAllowed ? [] : ["shell"])].map(folder),
    message:
      `A part imports only the shared layers (${sharedLayers.join(", ")}), not another part nor the shell: ` +
      "move what both use down into a shared layer, or let the shell hand it in.",
  }));
  return [...layerZones, ...partZones];
}

const bridgeObject = "The native bridge object belongs to ui/bridge: call its invoke, listen or Channel.";
const bridgeObjectRules = [
  { selector: "Identifier[name='__TAVORIN_IPC__']", message: bridgeObject },
  { selector: "Literal[value='__TAVORIN_IPC__']", message: bridgeObject },
];

const localStorageMessage =
  "Read and write local storage through the data layer's guarded store (readStoredJson, " +
  "writeStoredJson, useStoredText, ...), under a key of its list (storageKeys).";
const localStorageRules = [
  { selector: "Identifier[name='localStorage']", message: localStorageMessage },
  { selector: "Literal[value='localStorage']", message: localStorageMessage },
];

const commandCalls = {
  // The bridge itself, its test fakes and the tests that drive the core are the only other callers.
  files: ["ui/**/*.ts", "ui/**/*.tsx"],
  ignores: ["ui/bridge/**", "ui/**/api/**", "ui/testing/**", "ui/**/*.test.ts", "ui/**/*.test.tsx"],
  rules: {
    "no-restricted-imports": [
      "error",
      {
        patterns: [
          {
            regex: "(^|/)bridge(/(index|ipc)(\\.ts)?)?$",
            importNames: ["invoke"],
            message:
              "Call a native command from a file under an api/ folder, with a schema for its answer (invokeChecked).",
          },
        ],
      },
    ],
  },
};

export default [
  { ignores: ["build/**", "node_modules/**", "dist/**"] },
  {
    files: ["ui/**/*.ts", "ui/**/*.tsx"],
    languageOptions: { parser: typescriptParser },
    linterOptions: { reportUnusedDisableDirectives: "off" },
    plugins: { "import-x": importX, "react-hooks": reactHooks },
    settings: {
      "import-x/extensions": [".ts", ".tsx", ".js"],
      "import-x/resolver-next": [importX.createNodeResolver({ extensions: [".ts", ".tsx", ".js"] })],
    },
    rules: {
      "import-x/no-cycle": "error",
      "import-x/no-restricted-paths": ["error", { zones: boundaryZones({ shellAllowed: false }) }],
      "no-restricted-syntax": ["error", ...bridgeObjectRules, ...localStorageRules],
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
    },
  },
  commandCalls,
  {
    // The data layer's public face is a list of names, so nothing joins it
    // unseen when a module grows an export.
    files: ["ui/data/index.ts"],
    rules: {
      "no-restricted-syntax": [
        "error",
        ...bridgeObjectRules,
        ...localStorageRules,
        { selector: "ExportAllDeclaration", message: "List the names the data layer exports; no export *." },
      ],
    },
  },
  {
    // The guarded store is the one reader and writer of local storage.
    files: ["ui/data/local-store/**"],
    rules: { "no-restricted-syntax": ["error", ...bridgeObjectRules] },
  },
  {
    // The test fakes stand in for the native bridge object, and test helpers
    // named like hooks (`useNativeWorkspace`) run outside components.
    files: ["ui/bridge/**", "ui/testing/**", "ui/**/*.test.ts", "ui/**/*.test.tsx"],
    rules: { "no-restricted-syntax": "off", "react-hooks/rules-of-hooks": "off" },
  },
  {
    // The page's half of the native bridge: a plain script the window runs
    // before the page's own, so it may name only what every page has and the
    // settings the window puts in.
    files: ["src/shell/*.js"],
    languageOptions: {
      sourceType: "script",
      globals: {
        window: "readonly",
        location: "readonly",
        console: "readonly",
        JSON: "readonly",
        Object: "readonly",
        ArrayBuffer: "readonly",
        Uint8Array: "readonly",
        Uint8ClampedArray: "readonly",
        Int16Array: "readonly",
        DataView: "readonly",
        Array: "readonly",
        Map: "readonly",
        Set: "readonly",
        Promise: "readonly",
        String: "readonly",
        Number: "readonly",
        Math: "readonly",
        __TAVORIN_BRIDGE_SETTINGS__: "readonly",
      },
    },
    rules: {
      "no-undef": "error",
      "no-unused-vars": "error",
      "prefer-const": "error",
      eqeqeq: "error",
      "no-var": "error",
      strict: ["error", "never"],
    },
  },
  {
    files: ["src/shell/*.test.ts"],
    languageOptions: { parser: typescriptParser },
  },
  {
    // A page test may render the assembled shell around what it tests.
    files: ["ui/**/*.test.ts", "ui/**/*.test.tsx"],
    rules: { "import-x/no-restricted-paths": ["error", { zones: boundaryZones({ shellAllowed: true }) }] },
  },
];
