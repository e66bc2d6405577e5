// The overview header's "Export" menu (Export Data, Generate Portfolio) and
// "Import" button, with the status line under them and the two dialogs.
import { useCallback, useEffect, useRef, useState } from "react";
import { ChevronDown, Download, Upload } from "lucide-react";
import { Button } from "../../../components";
import type { Project } from "../../../data";
import { useProjectDataTransfer } from "../hooks/use-project-data-transfer";
import { ImportDataDialog } from "./import-data-dialog";
import { PortfolioDialog } from "./portfolio-dialog";

function MenuChoice({ title, detail, onSelect }: { title: string; detail: string; onSelect(): void }) {
  return (
    <button
      type="button"
      role="menuitem"
      onClick={onSelect}
      className="block w-full rounded px-3 py-2 text-left hover:bg-surface-muted"
    >
      <span className="block text-sm font-medium text-fg">{title}</span>
      <span className="block text-xs text-fg-muted">{detail}</span>
    </button>
  );
}

// A pointer press or focus outside the menu closes it.
function useOutsideClose(open: boolean, close: () => void) {
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const outside = (event: Event) => {
      if (ref.current && event.target instanceof Node && !ref.current.contains(event.target)) close();
    };
    document.addEventListener("pointerdown", outside);
    document.addEventListener("focusin", outside);
    return () => {
      document.removeEventListener("pointerdown", outside);
      document.removeEventListener("focusin", outside);
    };
  }, [open, close]);
  return ref;
}

export function useProjectDataActions(project: Project, onRestored: () => void) {
  const transfer = useProjectDataTransfer(project, onRestored);
  const [menuOpen, setMenuOpen] = useState(false);
  const [portfolioOpen, setPortfolioOpen] = useState(false);
  const [importOpen, setImportOpen] = useState(false);
  const closeMenu = useCallback(() => setMenuOpen(false), []);
  const menuRef = useOutsideClose(menuOpen, closeMenu);
  const busy = transfer.running !== null;

  const buttons = (
    <>
      <div ref={menuRef} className="relative">
        <Button
          variant="secondary"
          aria-haspopup="menu"
          aria-expanded={menuOpen}
          disabled={busy}
          onClick={() => setMenuOpen((open) => !open)}
        >
          <Download className="size-4" aria-hidden />
          Export
          <ChevronDown className="size-3.5" aria-hidden />
        </Button>
        {menuOpen && (
          <div
            role="menu"
            aria-label="Export"
            className="absolute right-0 z-30 mt-1 w-72 rounded-lg border border-line bg-surface p-1 shadow-lg"
          >
            <MenuChoice
              title="Export Data"
              detail="Raw markdown, JSON, chats, artifacts, and files."
              onSelect={() => {
                setMenuOpen(false);
                void transfer.exportData();
              }}
            />
            <MenuChoice
              title="Generate Portfolio"
              detail="Polished PDF, DOCX, Markdown, or JSON report."
              onSelect={() => {
                setMenuOpen(false);
                setPortfolioOpen(true);
              }}
            />
          </div>
        )}
      </div>
      <Button variant="secondary" disabled={busy} onClick={() => setImportOpen(true)}>
        <Upload className="size-4" aria-hidden />
        Import
      </Button>
    </>
  );
  const rest = (
    <>
      {transfer.status && (
        <p role="status" className="text-sm text-fg-muted">
          {transfer.status}
        </p>
      )}
      <PortfolioDialog
        open={portfolioOpen}
        busy={transfer.running === "portfolio"}
        onClose={() => setPortfolioOpen(false)}
        onGenerate={transfer.generatePortfolio}
      />
      <ImportDataDialog
        project={project}
        open={importOpen}
        busy={transfer.running === "import"}
        onClose={() => setImportOpen(false)}
        onImport={transfer.importData}
      />
    </>
  );
  return { buttons, rest, busy };
}
