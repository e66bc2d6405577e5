// The parser the lint checks read the front end with: Babel's TypeScript
// syntax, with JSX only in .tsx files (in a .ts file `<T>() => x` is a generic
// arrow, not an element). The import rules parse every imported file with the
// same parser, so the choice is made per file here rather than per config
// block. Babel, because the TypeScript-ESLint parser needs the compiler's
// JavaScript interface, which this project's native TypeScript compiler lacks.
import babelParser from "@babel/eslint-parser";

export const meta = { name: "tavorin-typescript-parser" };

export function parseForESLint(code, options = {}) {
  const jsx = String(options.filePath ?? "").endsWith(".tsx");
  return babelParser.parseForESLint(code, {
    ...options,
    requireConfigFile: false,
    babelOptions: {
      babelrc: false,
      configFile: false,
      parserOpts: { plugins: jsx ? ["typescript", "jsx"] : ["typescript"] },
    },
  });
}
