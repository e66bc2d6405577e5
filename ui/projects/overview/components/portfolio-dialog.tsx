// The "Generate Portfolio" dialog: which formats to write and whether the
// report carries the branding header. PDF and Word are chosen at first; the
// files are written in the order the formats were chosen.
import { useState } from "react";
import { Button, Modal } from "../../../components";
import { portfolioFormats, type PortfolioFormat, type PortfolioOptions } from "../services/portfolio-export";

const initialFormats: PortfolioFormat[] = ["pdf", "docx"];

export function PortfolioDialog({ open, busy, onClose, onGenerate }: {
  open: boolean; busy: boolean; onClose(): void; onGenerate(options: PortfolioOptions): Promise<boolean>;
}) {
  const [formats, setFormats] = useState<PortfolioFormat[]>(initialFormats);
  const [header, setHeader] = useState(true);
  const toggle = (format: PortfolioFormat, on: boolean) =>
    setFormats((current) => (on ? [...current.filter((item) => item !== format), format] : current.filter((item) => item !== format)));
  const generate = async () => {
    if (await onGenerate({ formats, includeBrandingHeader: header })) onClose();
  };
  return (
    <Modal title="Generate Portfolio" open={open} onClose={onClose}>
      <div className="space-y-4 p-5 text-sm">
        <fieldset className="space-y-2" disabled={busy}>
          <legend className="font-medium text-fg">Output formats</legend>
          {portfolioFormats.map((format) => (
            <label key={format.id} className="flex items-center gap-2">
              <input type="checkbox" checked={formats.includes(format.id)} onChange={(event) => toggle(format.id, event.target.checked)} />
              {format.label}
            </label>
          ))}
        </fieldset>
        <label className="flex items-center gap-2">
          <input type="checkbox" checked={header} disabled={busy} onChange={(event) => setHeader(event.target.checked)} />
          Include branding header
        </label>
        {busy && <p role="status" className="text-fg-muted">Generating portfolio...</p>}
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={onClose}>Cancel</Button>
          <Button disabled={busy || formats.length === 0} onClick={() => void generate()}>{busy ? "Generating..." : "Generate"}</Button>
        </div>
      </div>
    </Modal>
  );
}
