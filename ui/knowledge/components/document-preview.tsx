// The view-only preview of a stored document, by kind. Every HTML preview is
// sanitised before it is shown, its remote images held back until the user
// asks for them on this document, and a click on a link inside it opens the
// user's browser through the link command instead of navigating the window.
// Files are read off the page's thread by the document reader.
import { useEffect, useMemo, useState, type MouseEvent, type ReactNode } from "react";
import { sanitizeHtml, sanitizeHtmlWithoutRemote } from "../../components/sanitize-html";
import type { Document } from "../../data";
import {
  extractCsvPreview,
  extractIWorkPreview,
  extractOdpPreview,
  extractOdsPreview,
  extractPptxPreview,
  extractXlsxPreview,
  renderDocxPreview,
  renderMarkdownPreview,
  renderOdtPreview,
  type SheetPreview,
  type SlidePreview,
} from "../services/document-extraction";
import { readDocumentBlobForDocument } from "../services/file-assets";
import { stripPageMarkers } from "../services/knowledge-text";
import { useRemoteImageConsent } from "../stores/remote-image-consent";
import { openPreviewLink } from "./markdown-preview";
import { PdfViewer, type PdfAnchor } from "./pdf-viewer";
import { RemoteImagesNotice } from "./remote-images-notice";

type Loaded =
  | { kind: "pdf"; data: Uint8Array }
  | { kind: "html"; html: string; word: boolean }
  | { kind: "text"; text: string }
  | { kind: "sheets"; sheets: SheetPreview[] }
  | { kind: "slides"; slides: SlidePreview[] }
  | { kind: "image"; url: string };

function fallbackText(document: Document): Loaded {
  const text = stripPageMarkers(document.extractedText).trim() || document.summary.trim();
  return { kind: "text", text: text || "Preview is not available for this file yet." };
}

async function loadPreview(document: Document): Promise<Loaded> {
  const blob = await readDocumentBlobForDocument(document);
  if (!blob) throw new Error("The local file could not be loaded.");
  const bytes = new Uint8Array(await blob.arrayBuffer());
  switch (document.kind) {
    case "pdf":
      return { kind: "pdf", data: bytes };
    case "docx":
      return { kind: "html", html: await renderDocxPreview(bytes), word: true };
    case "odt":
      return { kind: "html", html: await renderOdtPreview(bytes), word: true };
    case "md":
      return { kind: "html", html: renderMarkdownPreview(new TextDecoder().decode(bytes)), word: false };
    case "txt":
      return { kind: "text", text: new TextDecoder().decode(bytes) };
    case "xlsx":
      return { kind: "sheets", sheets: await extractXlsxPreview(bytes) };
    case "ods":
      return { kind: "sheets", sheets: await extractOdsPreview(bytes) };
    case "csv":
      return { kind: "sheets", sheets: await extractCsvPreview(bytes) };
    case "png":
    case "jpg":
      return {
        kind: "image",
        url: URL.createObjectURL(new Blob([bytes], { type: document.kind === "png" ? "image/png" : "image/jpeg" })),
      };
    case "pptx":
    case "odp": {
      const slides = document.kind === "pptx" ? await extractPptxPreview(bytes) : await extractOdpPreview(bytes);
      return slides.length ? { kind: "slides", slides } : fallbackText(document);
    }
    case "pages":
    case "key":
    case "numbers": {
      const preview = await extractIWorkPreview(bytes);
      if (!preview) return fallbackText(document);
      if (preview.kind === "pdf") return { kind: "pdf", data: new Uint8Array(await preview.blob.arrayBuffer()) };
      return { kind: "image", url: URL.createObjectURL(preview.blob) };
    }
    default:
      return fallbackText(document);
  }
}

function interceptLinks(event: MouseEvent<HTMLElement>): void {
  const link = (event.target as HTMLElement).closest("a");
  if (!link) return;
  event.preventDefault();
  openPreviewLink(link.getAttribute("href") ?? undefined);
}

// The preview's HTML, sanitised, with remote sources left out until allowed.
function SafeHtml({ documentId, html, className }: { documentId: string; html: string; className: string }) {
  const allowed = useRemoteImageConsent((state) => Boolean(state.allowed[documentId]));
  const allow = useRemoteImageConsent((state) => state.allow);
  const safe = useMemo(
    () => (allowed ? { html: sanitizeHtml(html), blockedRemote: 0 } : sanitizeHtmlWithoutRemote(html)),
    [allowed, html],
  );
  return (
    <>
      {safe.blockedRemote > 0 && <RemoteImagesNotice onShow={() => allow(documentId)} />}
      <div className={className} onClick={interceptLinks} dangerouslySetInnerHTML={{ __html: safe.html }} />
    </>
  );
}

// A "View Only" frame zoomed in steps of 10 between its bounds; the percentage
// resets to 100, and a frame with a fit level offers "Fit" to go there.
export function ZoomFrame({
  title,
  min,
  max,
  start,
  fit,
  children,
}: {
  title: string;
  min: number;
  max: number;
  start: number;
  fit?: number;
  children: ReactNode;
}) {
  const [zoom, setZoom] = useState(start);
  return (
    <div className="rounded-lg border border-line bg-surface-muted">
      <div className="flex items-center gap-2 border-b border-line bg-surface px-3 py-1 text-xs">
        <span className="font-medium">{title}</span>
        <span className="rounded bg-surface-muted px-2 py-0.5 text-fg-muted">View Only</span>
        <div className="ml-auto flex items-center gap-1">
          <button
            type="button"
            className="knowledge-tool"
            aria-label="Zoom out"
            onClick={() => setZoom(Math.max(min, zoom - 10))}
          >
            -
          </button>
          <button type="button" className="knowledge-tool" aria-label="Reset zoom" onClick={() => setZoom(100)}>
            {zoom}%
          </button>
          <button
            type="button"
            className="knowledge-tool"
            aria-label="Zoom in"
            onClick={() => setZoom(Math.min(max, zoom + 10))}
          >
            +
          </button>
          {fit !== undefined && (
            <button type="button" className="knowledge-tool" onClick={() => setZoom(fit)}>
              Fit
            </button>
          )}
        </div>
      </div>
      <div className="overflow-auto p-4">
        <div style={{ zoom: zoom / 100 }}>{children}</div>
      </div>
    </div>
  );
}

export function DocumentPreview({
  document,
  anchor,
  focused = false,
}: {
  document: Document;
  anchor?: PdfAnchor | null;
  focused?: boolean;
}) {
  const [state, setState] = useState<{ loaded?: Loaded; error?: string }>({});
  useEffect(() => {
    let current = true;
    setState({});
    loadPreview(document).then(
      (loaded) => (current ? setState({ loaded }) : loaded.kind === "image" && URL.revokeObjectURL(loaded.url)),
      (error: unknown) =>
        current &&
        setState({ error: error instanceof Error && error.message ? error.message : "Preview could not be loaded." }),
    );
    return () => {
      current = false;
    };
  }, [document.id, document.updatedAt]); // eslint-disable-line react-hooks/exhaustive-deps
  useEffect(
    () => () => {
      if (state.loaded?.kind === "image") URL.revokeObjectURL(state.loaded.url);
    },
    [state.loaded],
  );

  if (state.error) return <p className="text-sm text-danger">{state.error}</p>;
  const loaded = state.loaded;
  if (!loaded) return <p className="text-sm text-fg-muted">Loading preview...</p>;
  switch (loaded.kind) {
    case "pdf":
      return (
        <PdfViewer
          data={loaded.data}
          extractedText={document.kind === "pdf" ? document.extractedText : ""}
          anchor={anchor}
        />
      );
    case "html":
      return loaded.word ? (
        <ZoomFrame title="Word Preview" min={60} max={200} start={focused ? 100 : 90} fit={focused ? 110 : 90}>
          <SafeHtml
            documentId={document.id}
            html={loaded.html}
            className="docx-preview knowledge-markdown mx-auto max-w-3xl bg-white p-10 text-black shadow"
          />
        </ZoomFrame>
      ) : (
        <SafeHtml documentId={document.id} html={loaded.html} className="knowledge-markdown text-sm" />
      );
    case "text":
      return (
        <pre className="whitespace-pre-wrap rounded-lg border border-line bg-surface p-4 text-sm">{loaded.text}</pre>
      );
    case "image":
      return (
        <ZoomFrame title="Embedded Preview" min={50} max={200} start={focused ? 100 : 90}>
          <img src={loaded.url} alt={document.name} className="mx-auto max-w-full" />
        </ZoomFrame>
      );
    case "slides":
      return (
        <ZoomFrame title="Presentation Preview" min={60} max={160} start={focused ? 95 : 85}>
          <div className="grid gap-3">
            {loaded.slides.map((slide, index) => (
              <div key={index} className="rounded-lg border border-line bg-surface p-4">
                <p className="text-xs text-fg-muted">Slide {index + 1}</p>
                <h3 className="font-semibold">{slide.title}</h3>
                {slide.body.length ? (
                  slide.body.map((line, at) => (
                    <p key={at} className="text-sm">
                      {line}
                    </p>
                  ))
                ) : (
                  <p className="text-sm text-fg-muted">No additional slide text.</p>
                )}
              </div>
            ))}
          </div>
        </ZoomFrame>
      );
    case "sheets":
      if (!loaded.sheets.length)
        return <p className="text-sm text-fg-muted">No spreadsheet cells were available to preview.</p>;
      return (
        <div className="grid gap-4">
          {loaded.sheets.map((sheet, index) => (
            <div key={index} className="overflow-auto rounded-lg border border-line">
              <p className="bg-surface-muted px-3 py-1 text-xs font-medium">{sheet.name}</p>
              <table className="w-full text-xs">
                <tbody>
                  {sheet.rows.map((row, at) => (
                    <tr key={at} className="border-t border-line">
                      {row.map((cell, column) => (
                        <td key={column} className="px-2 py-1">
                          {cell.trim() ? cell : "—"}
                        </td>
                      ))}
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          ))}
        </div>
      );
  }
}
