// The Markdown editor: a monospaced source with line numbers and the current
// line marked, a formatting toolbar, undo and redo lists of 100 values each,
// and the preview beside it ("split"), alone ("preview") or hidden ("editor").
// In split mode the source pane keeps between 22 and 78 percent of the width,
// and both panes scroll together in proportion.
import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import {
  Bold,
  Code,
  Italic,
  List,
  ListChecks,
  ListOrdered,
  Minus,
  Quote,
  Redo2,
  SquareCode,
  Strikethrough,
  Table,
  Underline,
  Undo2,
} from "lucide-react";
import { cx, useResolvedTheme } from "../../components";
import {
  applyMarkdownCommand,
  recordEdit,
  redoEdit,
  undoEdit,
  type EditHistory,
  type MarkdownCommand,
} from "./markdown-commands";
import { MarkdownPreview } from "./markdown-preview";

export type MarkdownViewMode = "editor" | "split" | "preview";

export interface MarkdownEditorProps {
  value: string;
  onChange?: (value: string) => void;
  viewMode?: MarkdownViewMode;
  placeholder?: string;
  historyResetKey?: string;
  toolbarStatusContent?: ReactNode;
  toolbarTrailingContent?: ReactNode;
  previewTrailingContent?: ReactNode;
  className?: string;
}

const tools: { command: MarkdownCommand; label: string; icon: ReactNode }[] = [
  { command: "bold", label: "Bold (⌘B)", icon: <Bold size={15} /> },
  { command: "italic", label: "Italic (⌘I)", icon: <Italic size={15} /> },
  { command: "underline", label: "Underline", icon: <Underline size={15} /> },
  { command: "strikethrough", label: "Strikethrough", icon: <Strikethrough size={15} /> },
  { command: "inlineCode", label: "Inline code (⌘`)", icon: <Code size={15} /> },
  { command: "codeBlock", label: "Code block", icon: <SquareCode size={15} /> },
  { command: "bullet", label: "Bullet list", icon: <List size={15} /> },
  { command: "numbered", label: "Numbered list", icon: <ListOrdered size={15} /> },
  { command: "checklist", label: "Task checklist", icon: <ListChecks size={15} /> },
  { command: "quote", label: "Blockquote", icon: <Quote size={15} /> },
  { command: "rule", label: "Horizontal rule", icon: <Minus size={15} /> },
  { command: "table", label: "Insert table", icon: <Table size={15} /> },
];

const modeLabels: Record<MarkdownViewMode, string> = { editor: "Editor", split: "Split", preview: "Preview" };

export function MarkdownEditor({
  value,
  onChange,
  viewMode = "split",
  placeholder = "# Capture the current state",
  historyResetKey,
  toolbarStatusContent,
  toolbarTrailingContent,
  previewTrailingContent,
  className,
}: MarkdownEditorProps) {
  const editable = Boolean(onChange);
  const theme = useResolvedTheme();
  const source = useRef<HTMLTextAreaElement>(null);
  const preview = useRef<HTMLDivElement>(null);
  const numbers = useRef<HTMLDivElement>(null);
  const container = useRef<HTMLDivElement>(null);
  const [history, setHistory] = useState<EditHistory>({ undo: [], redo: [] });
  const [split, setSplit] = useState(50);
  const [cursorLine, setCursorLine] = useState(0);
  const pendingSelection = useRef<[number, number] | null>(null);

  useEffect(() => setHistory({ undo: [], redo: [] }), [historyResetKey]);
  useEffect(() => {
    const selection = pendingSelection.current;
    if (!selection || !source.current) return;
    pendingSelection.current = null;
    source.current.focus();
    source.current.setSelectionRange(selection[0], selection[1]);
  });

  const change = (next: string, selection?: [number, number]) => {
    if (!onChange || next === value) return;
    setHistory((current) => recordEdit(current, value));
    if (selection) pendingSelection.current = selection;
    onChange(next);
  };
  const undo = () => {
    const step = undoEdit(history, value);
    if (!step || !onChange) return;
    setHistory(step.history);
    onChange(step.value);
  };
  const redo = () => {
    const step = redoEdit(history, value);
    if (!step || !onChange) return;
    setHistory(step.history);
    onChange(step.value);
  };
  const run = (command: MarkdownCommand) => {
    const area = source.current;
    if (!area) return;
    const result = applyMarkdownCommand(command, value, area.selectionStart, area.selectionEnd);
    change(result.value, [result.selectionStart, result.selectionEnd]);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (!(event.ctrlKey || event.metaKey)) return;
    const key = event.key.toLowerCase();
    const action =
      key === "z"
        ? event.shiftKey
          ? redo
          : undo
        : key === "y"
          ? redo
          : key === "b"
            ? () => run("bold")
            : key === "i"
              ? () => run("italic")
              : key === "`"
                ? () => run("inlineCode")
                : null;
    if (!action) return;
    event.preventDefault();
    action();
  };
  const trackCursor = () => {
    const area = source.current;
    if (area) setCursorLine(value.slice(0, area.selectionStart).split("\n").length - 1);
  };
  // Scrolls the other pane to the same proportion of its height.
  const follow = (from: HTMLElement | null, to: HTMLElement | null) => {
    if (!from || !to) return;
    const range = from.scrollHeight - from.clientHeight;
    to.scrollTop = range > 0 ? (from.scrollTop / range) * (to.scrollHeight - to.clientHeight) : 0;
  };
  const startDrag = (event: React.PointerEvent<HTMLDivElement>) => {
    const box = container.current?.getBoundingClientRect();
    if (!box) return;
    const move = (moved: PointerEvent) =>
      setSplit(Math.min(78, Math.max(22, ((moved.clientX - box.left) / box.width) * 100)));
    const stop = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", stop);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", stop);
    event.preventDefault();
  };

  const lines = value.split("\n");
  const words = value.trim() ? value.trim().split(/\s+/).length : 0;
  const showSource = editable && viewMode !== "preview";
  const showPreview = !editable || viewMode !== "editor";

  return (
    <div className={cx("flex min-h-0 flex-col overflow-hidden rounded-lg border border-line bg-surface", className)}>
      {editable && (
        <div
          className="flex flex-wrap items-center gap-1 border-b border-line px-2 py-1"
          role="toolbar"
          aria-label="Formatting"
        >
          <button
            type="button"
            className="knowledge-tool"
            title="Undo (⌘Z / Ctrl+Z)"
            aria-label="Undo"
            onClick={undo}
            disabled={!history.undo.length}
          >
            <Undo2 size={15} />
          </button>
          <button
            type="button"
            className="knowledge-tool"
            title="Redo (⌘⇧Z / Ctrl+Shift+Z / Ctrl+Y)"
            aria-label="Redo"
            onClick={redo}
            disabled={!history.redo.length}
          >
            <Redo2 size={15} />
          </button>
          <select
            className="h-7 rounded border border-line bg-surface px-1 text-xs"
            title="Heading"
            aria-label="Heading"
            value=""
            onChange={(event) => {
              if (event.target.value) run(event.target.value as MarkdownCommand);
            }}
          >
            <option value="">Heading</option>
            {[1, 2, 3, 4, 5, 6].map((level) => (
              <option key={level} value={`h${level}`}>{`H${level}`}</option>
            ))}
          </select>
          {tools.map((tool) => (
            <button
              key={tool.command}
              type="button"
              className="knowledge-tool"
              title={tool.label}
              aria-label={tool.label}
              onClick={() => run(tool.command)}
            >
              {tool.icon}
            </button>
          ))}
          <div className="ml-auto flex items-center gap-2">
            {toolbarStatusContent}
            {toolbarTrailingContent}
          </div>
        </div>
      )}
      <div ref={container} className="flex min-h-0 flex-1">
        {showSource && (
          <div className="flex min-h-0 min-w-0" style={{ width: showPreview ? `${split}%` : "100%" }}>
            <div
              ref={numbers}
              aria-hidden
              className="select-none overflow-hidden bg-surface-muted py-3 text-right font-mono text-xs leading-6 text-fg-muted"
            >
              {lines.map((_, index) => (
                <div key={index} className={cx("px-2", index === cursorLine && "bg-accent/10 text-fg")}>
                  {index + 1}
                </div>
              ))}
            </div>
            <textarea
              ref={source}
              aria-label="Markdown source"
              className="min-h-0 flex-1 resize-none bg-transparent px-3 py-3 font-mono text-sm leading-6 text-fg outline-none"
              spellCheck={false}
              value={value}
              placeholder={placeholder}
              onChange={(event) => change(event.target.value)}
              onKeyDown={onKeyDown}
              onSelect={trackCursor}
              onScroll={(event) => {
                if (numbers.current) numbers.current.scrollTop = event.currentTarget.scrollTop;
                if (viewMode === "split") follow(event.currentTarget, preview.current);
              }}
            />
          </div>
        )}
        {showSource && showPreview && (
          <div
            role="separator"
            aria-orientation="vertical"
            aria-label="Resize panes"
            className="w-1 cursor-col-resize bg-line hover:bg-accent/40"
            onPointerDown={startDrag}
          />
        )}
        {showPreview && (
          <div
            ref={preview}
            className="min-h-0 min-w-0 flex-1 overflow-auto px-5 py-3"
            aria-label="Markdown preview"
            onScroll={(event) => {
              if (viewMode === "split") follow(event.currentTarget, source.current);
            }}
          >
            <MarkdownPreview value={value} isDarkTheme={theme === "dark"} imagesKey={historyResetKey} />
            {previewTrailingContent}
          </div>
        )}
      </div>
      <div className="flex gap-3 border-t border-line px-3 py-1 text-[11px] text-fg-muted" aria-label="Editor status">
        <span>{editable ? modeLabels[viewMode] : "Preview"}</span>
        <span>Ln {lines.length}</span>
        <span>W {words}</span>
        <span>Ch {value.length}</span>
        <span>{viewMode === "split" ? "Preview sync" : "Source"}</span>
        <span className="ml-auto">{editable ? "Markdown" : "Read"}</span>
      </div>
    </div>
  );
}

export default MarkdownEditor;
