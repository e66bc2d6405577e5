// The front end's structure checks against small planted trees: each kind of
// violation fails with its rule, and the imports the layers allow pass.
import { ESLint } from "eslint";
import assert from "node:assert/strict";
import { mkdtemp, mkdir, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { describe, it } from "node:test";
import { fileURLToPath } from "node:url";

const config = fileURLToPath(new URL("../../eslint.config.js", import.meta.url));

// The files every planted tree starts from: a bridge, a data layer whose
// command call sits in its api/ folder and whose guarded store alone reads
// local storage, the shared components and stores, the workspace's shared project reads, four
// parts with a service or page each that use only the shared layers (the
// assistant reads the planning narratives through the workspace), a shell
// that assembles the parts, and a page test that renders the shell.
const base = {
  "ui/bridge/index.ts": "export const invoke = () => window.__TAVORIN_IPC__;",
  "ui/data/api/read.ts": 'import { invoke } from "../../bridge";\nexport const read = () => invoke();',
  "ui/data/local-store/local-store.ts":
    "export const readStoredText = (key: string) => globalThis.localStorage?.getItem(key) ?? null;",
  "ui/data/index.ts": 'export { read } from "./api/read";\nexport { readStoredText } from "./local-store/local-store";',
  "ui/knowledge/api/search-commands.ts":
    'import { invoke } from "../../bridge";\nexport const search = () => invoke();',
  "ui/stores/index.ts": 'import { read } from "../data";\nexport const stored = () => read();',
  "ui/components/index.tsx":
    'import { stored } from "../stores";\nexport const Label = () => <p>{String(stored())}</p>;',
  "ui/workspace/planning/narratives.ts": 'import { read } from "../../data";\nexport const narratives = () => read();',
  "ui/assistant/services/chat.ts":
    'import { narratives } from "../../workspace/planning/narratives";\nexport const chat = () => narratives();',
  "ui/projects/planning/services/brief-draft.ts":
    'import { narratives } from "../../../workspace/planning/narratives";\n' +
    "export const briefDraft = () => narratives();",
  "ui/assistant/index.ts": 'export { chat } from "./services/chat";',
  "ui/knowledge/services/notes.ts": 'import { stored } from "../../stores";\nexport const notes = () => stored();',
  "ui/knowledge/settings-sections.ts": 'export { notes } from "./services/notes";',
  "ui/setup/settings/page.tsx": 'import { Label } from "../../components";\nexport const Page = () => <Label />;',
  "ui/setup/settings/page.test.tsx":
    'import { App } from "../../shell/router";\nexport const rendered = () => <App />;',
  "ui/shell/router.tsx":
    'import { chat } from "../assistant";\nimport { Page } from "../setup/settings/page";\n' +
    'import { notes } from "../knowledge/services/notes";\nexport const App = () => <Page key={String(notes()) + String(chat())} />;',
  "ui/testing/fake-bridge.ts": "export const install = () => { window.__TAVORIN_IPC__ = undefined; };",
  "ui/shell/generic.ts": "export const op = <T>(value: T) => value;",
};

// The restricted-path zones are read from the working folder, as `npx eslint
// ui` at the repository's top reads them; the cases run one after another.
async function lint(planted) {
  const tree = await mkdtemp(path.join(tmpdir(), "ui-structure-"));
  const home = process.cwd();
  try {
    process.chdir(tree);
    for (const [file, text] of Object.entries({ ...base, ...planted })) {
      await mkdir(path.dirname(path.join(tree, file)), { recursive: true });
      await writeFile(path.join(tree, file), `${text}\n`);
    }
    const results = await new ESLint({ cwd: tree, overrideConfigFile: config }).lintFiles(["ui"]);
    return results.flatMap((result) =>
      result.messages.map(
        (message) => `${path.relative(tree, result.filePath)}: ${message.ruleId ?? "parse"}: ${message.message}`,
      ),
    );
  } finally {
    process.chdir(home);
    await rm(tree, { recursive: true, force: true });
  }
}

const expectOne = (problems, file, rule) => {
  assert.equal(problems.length > 0, true, `expected ${rule} in ${file}`);
  assert.ok(
    problems.every((problem) => problem.startsWith(`${file}: ${rule}:`)),
    problems.join("\n"),
  );
};

describe("the front end's structure checks", () => {
  it("pass the imports the layers allow", async () => {
    assert.deepEqual(await lint({}), []);
  });

  it("fail an import cycle", async () => {
    const problems = await lint({
      "ui/shell/a.ts": 'import { b } from "./b";\nexport const a = () => b;',
      "ui/shell/b.ts": 'import { a } from "./a";\nexport const b = () => a;',
    });
    assert.deepEqual(problems.map((problem) => problem.split(":").slice(0, 2).join(":")).sort(), [
      "ui/shell/a.ts: import-x/no-cycle",
      "ui/shell/b.ts: import-x/no-cycle",
    ]);
  });

  it("fail a folder cycle between two parts, in both parts", async () => {
    const problems = await lint({
      "ui/knowledge/services/plans.ts":
        'import { brief } from "../../projects/services/brief";\nexport const plans = () => brief;',
      "ui/projects/services/brief.ts": 'import { notes } from "../../knowledge";\nexport const brief = () => notes;',
      "ui/knowledge/index.ts": 'export { notes } from "./services/notes";',
    });
    assert.deepEqual(problems.map((problem) => problem.split(":").slice(0, 2).join(":")).sort(), [
      "ui/knowledge/services/plans.ts: import-x/no-restricted-paths",
      "ui/projects/services/brief.ts: import-x/no-restricted-paths",
    ]);
  });

  const violations = [
    [
      "the native bridge object outside the bridge",
      "ui/knowledge/services/direct.ts",
      "export const call = () => window.__TAVORIN_IPC__?.invoke('x', {});",
      "no-restricted-syntax",
    ],
    [
      "a part importing a file inside another part",
      "ui/knowledge/services/deep.ts",
      'import { chat } from "../../assistant/services/chat";\nexport const deep = () => chat();',
      "import-x/no-restricted-paths",
    ],
    [
      "a part importing another part's top",
      "ui/knowledge/services/top.ts",
      'import { chat } from "../../assistant";\nexport const top = () => chat();',
      "import-x/no-restricted-paths",
    ],
    [
      "a part importing the shell that assembles it",
      "ui/setup/settings/title.ts",
      'import { op } from "../../shell/generic";\nexport const title = () => op("Settings");',
      "import-x/no-restricted-paths",
    ],
    [
      "a part importing the planning internals of the projects part",
      "ui/assistant/services/grounding.ts",
      'import { briefDraft } from "../../projects/planning/services/brief-draft";\nexport const grounding = () => briefDraft();',
      "import-x/no-restricted-paths",
    ],
    [
      "the workspace importing a part",
      "ui/workspace/planning/drafts.ts",
      'import { briefDraft } from "../../projects/planning/services/brief-draft";\nexport const drafts = () => briefDraft();',
      "import-x/no-restricted-paths",
    ],
    [
      "a shared layer below the workspace importing it",
      "ui/momentum/planning.ts",
      'import { narratives } from "../workspace/planning/narratives";\nexport const planning = () => narratives();',
      "import-x/no-restricted-paths",
    ],
    [
      "a shared layer importing one above it",
      "ui/stores/upward.ts",
      'import { Label } from "../components";\nexport const upward = () => Label;',
      "import-x/no-restricted-paths",
    ],
    [
      "the data layer importing a part",
      "ui/data/upward.ts",
      'import { chat } from "../assistant";\nexport const upward = () => chat();',
      "import-x/no-restricted-paths",
    ],
    [
      "the data layer's public face re-exporting a whole module",
      "ui/data/index.ts",
      'export * from "./api/read";',
      "no-restricted-syntax",
    ],
    [
      "a native command called outside an api/ folder",
      "ui/knowledge/services/direct-command.ts",
      'import { invoke } from "../../bridge";\nexport const direct = () => invoke();',
      "no-restricted-imports",
    ],
    [
      "a native command called from a part's top, through the bridge's own file",
      "ui/assistant/commands.ts",
      'import { invoke } from "../bridge/index";\nexport const direct = () => invoke();',
      "no-restricted-imports",
    ],
    [
      "local storage read outside the guarded store",
      "ui/knowledge/services/direct-storage.ts",
      'export const draft = () => window.localStorage.getItem("tavorin:note-draft");',
      "no-restricted-syntax",
    ],
    [
      "local storage written bare by a shared layer",
      "ui/stores/direct-storage.ts",
      'export const keep = () => localStorage.setItem("k", "v");',
      "no-restricted-syntax",
    ],
    [
      "local storage reached by its name as text",
      "ui/shell/direct-storage.ts",
      'export const store = () => (globalThis as Record<string, unknown>)["localStorage"];',
      "no-restricted-syntax",
    ],
    [
      "an effect that leaves out a value it reads",
      "ui/setup/settings/title-effect.tsx",
      'import { useEffect } from "react";\nexport const Title = ({ name }: { name: string }) => {\n' +
        "  useEffect(() => { document.title = name; }, []);\n  return null;\n};",
      "react-hooks/exhaustive-deps",
    ],
    [
      "the bridge importing the test fakes",
      "ui/bridge/faked.ts",
      'import { install } from "../testing/fake-bridge";\nexport const faked = () => install();',
      "import-x/no-restricted-paths",
    ],
    [
      "the bridge importing the data layer",
      "ui/bridge/upward.ts",
      'import { read } from "../data";\nexport const upward = () => read();',
      "import-x/no-restricted-paths",
    ],
  ];
  for (const [name, file, text, rule] of violations) {
    it(`fail ${name}`, async () => expectOne(await lint({ [file]: text }), file, rule));
  }
});
