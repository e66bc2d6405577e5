// Highlighted fenced code in the Markdown preview. Only the languages listed
// are registered, so the highlighter stays small; aliases map onto them.
import { PrismLight as SyntaxHighlighter } from "react-syntax-highlighter";
import bash from "react-syntax-highlighter/dist/esm/languages/prism/bash";
import css from "react-syntax-highlighter/dist/esm/languages/prism/css";
import go from "react-syntax-highlighter/dist/esm/languages/prism/go";
import java from "react-syntax-highlighter/dist/esm/languages/prism/java";
import javascript from "react-syntax-highlighter/dist/esm/languages/prism/javascript";
import json from "react-syntax-highlighter/dist/esm/languages/prism/json";
import jsx from "react-syntax-highlighter/dist/esm/languages/prism/jsx";
import markdown from "react-syntax-highlighter/dist/esm/languages/prism/markdown";
import markup from "react-syntax-highlighter/dist/esm/languages/prism/markup";
import python from "react-syntax-highlighter/dist/esm/languages/prism/python";
import rust from "react-syntax-highlighter/dist/esm/languages/prism/rust";
import sql from "react-syntax-highlighter/dist/esm/languages/prism/sql";
import tsx from "react-syntax-highlighter/dist/esm/languages/prism/tsx";
import typescript from "react-syntax-highlighter/dist/esm/languages/prism/typescript";
import yaml from "react-syntax-highlighter/dist/esm/languages/prism/yaml";
import { oneDark, oneLight } from "react-syntax-highlighter/dist/esm/styles/prism";

const languages = {
  bash,
  css,
  go,
  java,
  javascript,
  json,
  jsx,
  markdown,
  markup,
  python,
  rust,
  sql,
  tsx,
  typescript,
  yaml,
};
for (const [name, grammar] of Object.entries(languages)) SyntaxHighlighter.registerLanguage(name, grammar);

const aliases: Record<string, string> = {
  sh: "bash",
  shell: "bash",
  md: "markdown",
  py: "python",
  rs: "rust",
  ts: "typescript",
  js: "javascript",
  xml: "markup",
  yml: "yaml",
};

export interface MarkdownCodeBlockProps {
  code: string;
  language: string;
  isDarkTheme: boolean;
}

export function MarkdownCodeBlock({ code, language, isDarkTheme }: MarkdownCodeBlockProps) {
  const lower = language.toLowerCase();
  const resolved = aliases[lower] ?? (lower in languages ? lower : "text");
  return (
    <SyntaxHighlighter
      language={resolved}
      style={isDarkTheme ? oneDark : oneLight}
      customStyle={{
        background: isDarkTheme ? "#111827" : "#f8fafc",
        border: "1px solid var(--color-line, #e2e8f0)",
        borderRadius: 18,
        fontSize: "0.8rem",
        padding: "1rem",
        margin: 0,
      }}
    >
      {code}
    </SyntaxHighlighter>
  );
}

export default MarkdownCodeBlock;
