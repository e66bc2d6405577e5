// The front end's structure checks, run by `make test`. They keep the layers
// pointing one way: no import cycles; only `ui/bridge` touches the native
// bridge object; the bridge imports nothing of the front end and the data
// layer nothing above it; a part of the front end (setup, knowledge, projects,
// assistant, ...) reaches another part only through the files at that part's
// top (its index and light entries such as `settings-sections.ts`), never the
// files of its sub-folders. The shell on top assembles the parts and may
// import any of their files.
import importX from "eslint-plugin-import-x";
import reactHooks from "eslint-plugin-react-hooks";
import * as typescriptParser from "./scripts/lint/typescript-parser.js";

const parts = ["setup", "knowledge", "projects", "assistant", "meetings", "insights", "account", "sync"];
const everyFolder = ["bridge", "components", "data", "testing", "shell", ...parts];

const partZones = parts.map((part) => ({
  target: parts.filter((other) => other !== part).map((other) => `./ui/${other}`),
  from: `./ui/${part}/*/**`,
  message: `Use what ${part} exports from the files at its top ("ui/${part}"), not the files of its sub-folders.`,
}));

const layerZones = [
  {
    target: "./ui/bridge",
    from: everyFolder.filter((folder) => folder !== "bridge").map((folder) => `./ui/${folder}`),
    message: "The bridge is the bottom layer and imports nothing of the front end.",
  },
  {
    target: "./ui/data",
    from: everyFolder.filter((folder) => !["bridge", "data", "testing"].includes(folder)).map((folder) => `./ui/${folder}`),
    message: "The data layer imports only the bridge and the test fakes.",
  },
];

const bridgeObject = "The native bridge object belongs to ui/bridge: call its invoke, listen or Channel.";
const bridgeObjectRules = [
  { selector: "Identifier[name='__TAVORIN_IPC__']", message: bridgeObject },
  { selector: "Literal[value='__TAVORIN_IPC__']", message: bridgeObject },
];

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
      "import-x/no-restricted-paths": ["error", { zones: [...layerZones, ...partZones] }],
      "no-restricted-syntax": ["error", ...bridgeObjectRules],
      "react-hooks/rules-of-hooks": "error",
    },
  },
  {
    // The data layer's public face is a list of names, so nothing joins it
    // unseen when a module grows an export.
    files: ["ui/data/index.ts"],
    rules: {
      "no-restricted-syntax": [
        "error", ...bridgeObjectRules,
        { selector: "ExportAllDeclaration", message: "List the names the data layer exports; no export *." },
      ],
    },
  },
  {
    // The test fakes stand in for the native bridge object, and test helpers
    // named like hooks (`useNativeWorkspace`) run outside components.
    files: ["ui/bridge/**", "ui/testing/**", "ui/**/*.test.ts", "ui/**/*.test.tsx"],
    rules: { "no-restricted-syntax": "off", "react-hooks/rules-of-hooks": "off" },
  },
];
