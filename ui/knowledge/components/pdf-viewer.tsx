// The in-app PDF viewer: one page at a time on a canvas with its text layer,
// page field, zoom, thumbnails and a find bar over the pages' texts. Page texts
// come from the stored extracted text (by page marker) and are read from the
// PDF itself when there is none, when an anchor query is given or when the
// stored text has no match. A new page is drawn hidden and swapped in once
// drawn, so the view never flashes empty.
import { useEffect, useMemo, useRef, useState } from "react";
import { ChevronLeft, ChevronRight, PanelLeft, Search, ZoomIn, ZoomOut } from "lucide-react";
import { splitPagesByMarker } from "../services/knowledge-text";
import { highlightPdfText } from "../services/pdf-text-highlight";
import { openPdf, pageText, pdfjs, type PdfDocument } from "../services/pdf-library";
import { findPdfMatches, zoomChoices, zoomStep } from "./pdf-find";

export interface PdfAnchor {
  page?: number;
  query: string;
}

export interface PdfViewerProps {
  data: Uint8Array;
  extractedText?: string;
  anchor?: PdfAnchor | null;
}

const noTexts: string[] = [];

function useElementWidth(element: HTMLElement | null): number {
  const [width, setWidth] = useState(0);
  useEffect(() => {
    if (!element) return;
    const observer = new ResizeObserver(() => setWidth(element.clientWidth));
    observer.observe(element);
    setWidth(element.clientWidth);
    return () => observer.disconnect();
  }, [element]);
  return width;
}

export function PdfViewer({ data, extractedText = "", anchor }: PdfViewerProps) {
  const [document, setDocument] = useState<PdfDocument | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [page, setPage] = useState(1);
  const [pageField, setPageField] = useState("1");
  const [zoom, setZoom] = useState<number | "auto">("auto");
  const [thumbnails, setThumbnails] = useState(false);
  const [findOpen, setFindOpen] = useState(false);
  const [query, setQuery] = useState("");
  const [current, setCurrent] = useState(0);
  const [readTexts, setReadTexts] = useState<string[] | null>(null);
  const [reading, setReading] = useState(false);
  const [frame, setFrame] = useState<HTMLDivElement | null>(null);
  const stage = useRef<HTMLDivElement>(null);
  const width = useElementWidth(frame);

  useEffect(() => {
    let cancelled = false;
    setDocument(null);
    setError(null);
    setReadTexts(null);
    openPdf(data).then(
      (opened) => (cancelled ? void opened.loadingTask.destroy() : setDocument(opened)),
      (failure: unknown) =>
        !cancelled && setError(failure instanceof Error && failure.message ? failure.message : "Could not load PDF."),
    );
    return () => {
      cancelled = true;
    };
  }, [data]);
  useEffect(() => () => void document?.loadingTask.destroy(), [document]);

  const pageCount = document?.numPages ?? 0;
  const storedTexts = useMemo(
    () => (extractedText.trim() ? splitPagesByMarker(extractedText, pageCount) : null),
    [extractedText, pageCount],
  );
  const texts = readTexts ?? storedTexts ?? noTexts;
  const matches = useMemo(() => findPdfMatches(texts, query), [texts, query]);

  // Reads every page's text from the file once per document when needed.
  const needsRead =
    Boolean(document) &&
    readTexts === null &&
    (!storedTexts || Boolean(anchor?.query) || (query.trim() !== "" && matches.length === 0));
  useEffect(() => {
    if (!needsRead || !document || reading) return;
    let cancelled = false;
    setReading(true);
    void (async () => {
      const pages: string[] = [];
      for (let number = 1; number <= document.numPages; number += 1)
        pages.push(await pageText(document, number).catch(() => ""));
      if (!cancelled) setReadTexts(pages);
    })().finally(() => !cancelled && setReading(false));
    return () => {
      cancelled = true;
      setReading(false);
    };
  }, [needsRead, document]); // eslint-disable-line react-hooks/exhaustive-deps

  // An anchor opens its page with the find bar on its query.
  useEffect(() => {
    if (!anchor || !document) return;
    setFindOpen(true);
    setQuery(anchor.query);
    if (anchor.page && anchor.page >= 1 && anchor.page <= document.numPages) setPage(anchor.page);
  }, [anchor, document]);
  useEffect(() => {
    if (!anchor || !matches.length) return;
    const onPage = matches.findIndex((match) => match.page === (anchor.page ?? page));
    setCurrent(onPage >= 0 ? onPage : 0);
    if (onPage < 0) setPage(matches[0]!.page);
  }, [anchor, matches.length]); // eslint-disable-line react-hooks/exhaustive-deps

  useEffect(() => setPageField(String(page)), [page]);

  // Draws the page into a hidden layer and swaps it in when done.
  useEffect(() => {
    if (!document || !stage.current || width === 0) return;
    let cancelled = false;
    const target = stage.current;
    const draw = async () => {
      const pdfPage = await document.getPage(page);
      const base = pdfPage.getViewport({ scale: 1 });
      const scale = zoom === "auto" ? Math.max(240, width - 32) / base.width : zoom / 100;
      const viewport = pdfPage.getViewport({ scale });
      const ratio = Math.min(2, window.devicePixelRatio || 1);
      const layer = window.document.createElement("div");
      layer.className = "relative mx-auto shadow";
      layer.style.width = `${viewport.width}px`;
      layer.style.height = `${viewport.height}px`;
      const canvas = window.document.createElement("canvas");
      canvas.width = Math.floor(viewport.width * ratio);
      canvas.height = Math.floor(viewport.height * ratio);
      canvas.style.width = `${viewport.width}px`;
      canvas.style.height = `${viewport.height}px`;
      canvas.setAttribute("aria-label", `Page ${page}`);
      layer.appendChild(canvas);
      await pdfPage.render({ canvas, viewport, transform: ratio === 1 ? undefined : [ratio, 0, 0, ratio, 0, 0] })
        .promise;
      const textLayer = window.document.createElement("div");
      textLayer.className = "textLayer";
      textLayer.style.setProperty("--scale-factor", String(scale));
      textLayer.style.setProperty("--total-scale-factor", String(scale));
      layer.appendChild(textLayer);
      await new pdfjs.TextLayer({
        textContentSource: await pdfPage.getTextContent(),
        container: textLayer,
        viewport,
      }).render();
      if (cancelled) return;
      target.replaceChildren(layer);
      highlightPdfText(textLayer, query);
    };
    draw().catch(
      (failure: unknown) => !cancelled && setError(failure instanceof Error ? failure.message : "Could not load PDF."),
    );
    return () => {
      cancelled = true;
    };
  }, [document, page, zoom, width]); // eslint-disable-line react-hooks/exhaustive-deps

  useEffect(() => {
    const layer = stage.current?.querySelector<HTMLElement>(".textLayer");
    if (layer) highlightPdfText(layer, query);
  }, [query, page]);

  const goTo = (next: number) => {
    if (pageCount && next >= 1 && next <= pageCount) setPage(next);
  };
  const step = (direction: 1 | -1) => {
    if (!matches.length) return;
    const next = (current + direction + matches.length) % matches.length;
    setCurrent(next);
    goTo(matches[next]!.page);
  };

  if (error) return <p className="p-4 text-sm text-danger">{error}</p>;
  const counter = !query.trim()
    ? "Type to search this file"
    : matches.length
      ? `${current + 1} of ${matches.length}`
      : reading
        ? "Indexing document text..."
        : "No matches";
  return (
    <div
      className="flex h-full min-h-[480px] flex-col rounded-lg border border-line bg-surface-muted"
      onKeyDown={(event) => {
        if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "f") {
          event.preventDefault();
          setFindOpen(true);
        }
      }}
    >
      <div className="flex flex-wrap items-center gap-1 border-b border-line bg-surface px-2 py-1 text-sm">
        <button
          type="button"
          className="knowledge-tool"
          aria-label={thumbnails ? "Hide page thumbnails" : "Show page thumbnails"}
          title={thumbnails ? "Hide page thumbnails" : "Show page thumbnails"}
          onClick={() => setThumbnails(!thumbnails)}
        >
          <PanelLeft size={15} />
        </button>
        <button
          type="button"
          className="knowledge-tool"
          aria-label="Find in document"
          title="Find in document"
          onClick={() => setFindOpen(!findOpen)}
        >
          <Search size={15} />
        </button>
        <button
          type="button"
          className="knowledge-tool"
          aria-label="Previous page"
          title="Previous page"
          onClick={() => goTo(page - 1)}
          disabled={page <= 1}
        >
          <ChevronLeft size={15} />
        </button>
        <input
          aria-label="Page number"
          className="h-7 w-12 rounded border border-line bg-surface text-center text-xs"
          value={pageField}
          onChange={(event) => setPageField(event.target.value)}
          onBlur={() =>
            /^\d+$/.test(pageField) && Number(pageField) >= 1 && Number(pageField) <= pageCount
              ? goTo(Number(pageField))
              : setPageField(String(page))
          }
          onKeyDown={(event) => event.key === "Enter" && event.currentTarget.blur()}
        />
        <span className="text-xs text-fg-muted">of {pageCount}</span>
        <button
          type="button"
          className="knowledge-tool"
          aria-label="Next page"
          title="Next page"
          onClick={() => goTo(page + 1)}
          disabled={page >= pageCount}
        >
          <ChevronRight size={15} />
        </button>
        <button
          type="button"
          className="knowledge-tool"
          aria-label="Zoom out"
          title="Zoom out"
          onClick={() => setZoom(zoomStep(zoom, -1))}
        >
          <ZoomOut size={15} />
        </button>
        <button
          type="button"
          className="knowledge-tool"
          aria-label="Zoom in"
          title="Zoom in"
          onClick={() => setZoom(zoomStep(zoom, 1))}
        >
          <ZoomIn size={15} />
        </button>
        <select
          aria-label="Zoom level"
          className="h-7 rounded border border-line bg-surface px-1 text-xs"
          value={String(zoom)}
          onChange={(event) => setZoom(event.target.value === "auto" ? "auto" : Number(event.target.value))}
        >
          <option value="auto">Automatic zoom</option>
          {[...new Set([...zoomChoices, ...(zoom === "auto" ? [] : [zoom])])]
            .sort((a, b) => a - b)
            .map((value) => (
              <option key={value} value={String(value)}>
                {value}%
              </option>
            ))}
        </select>
      </div>
      {findOpen && (
        <div className="flex items-center gap-2 border-b border-line bg-surface px-2 py-1">
          <input
            autoFocus
            aria-label="Search this file"
            placeholder="Search this file"
            className="h-7 w-64 rounded border border-line bg-surface px-2 text-xs"
            value={query}
            onChange={(event) => {
              setQuery(event.target.value);
              setCurrent(0);
            }}
            onKeyDown={(event) => {
              if (event.key === "Enter") step(event.shiftKey ? -1 : 1);
              if (event.key === "Escape") {
                setQuery("");
                setFindOpen(false);
              }
            }}
          />
          <span className="text-xs text-fg-muted" aria-label="Find status">
            {counter}
          </span>
        </div>
      )}
      <div className="flex min-h-0 flex-1">
        {thumbnails && document && <Thumbnails document={document} current={page} onPick={goTo} />}
        <div ref={setFrame} className="min-h-0 flex-1 overflow-auto p-4">
          {!document && <p className="text-sm text-fg-muted">Loading PDF...</p>}
          <div ref={stage} aria-label="PDF page" data-page={page} />
        </div>
        {pageCount > 1 && (
          <div
            role="slider"
            tabIndex={0}
            aria-label={`Page, ${page} of ${pageCount}`}
            aria-valuemin={1}
            aria-valuemax={pageCount}
            aria-valuenow={page}
            className="relative my-2 mr-1 w-2 cursor-pointer rounded bg-line"
            onPointerDown={(event) => {
              // The track follows the pointer until it is released.
              event.currentTarget.setPointerCapture?.(event.pointerId);
              goTo(pageAtPointer(event.currentTarget, event.clientY, pageCount));
            }}
            onPointerMove={(event) => {
              if (event.currentTarget.hasPointerCapture?.(event.pointerId))
                goTo(pageAtPointer(event.currentTarget, event.clientY, pageCount));
            }}
            onKeyDown={(event) => {
              if (event.key === "ArrowUp" || event.key === "ArrowLeft") goTo(page - 1);
              if (event.key === "ArrowDown" || event.key === "ArrowRight") goTo(page + 1);
            }}
          >
            <div
              className="absolute left-0 w-2 rounded bg-accent"
              style={{ height: `${Math.max(6, 100 / pageCount)}%`, top: `${((page - 1) / pageCount) * 100}%` }}
            />
          </div>
        )}
      </div>
    </div>
  );
}

function pageAtPointer(track: HTMLElement, clientY: number, pageCount: number): number {
  const box = track.getBoundingClientRect();
  return Math.min(pageCount, Math.max(1, Math.ceil(((clientY - box.top) / Math.max(1, box.height)) * pageCount)));
}

function Thumbnails({
  document,
  current,
  onPick,
}: {
  document: PdfDocument;
  current: number;
  onPick: (page: number) => void;
}) {
  const pages = Array.from({ length: document.numPages }, (_, index) => index + 1);
  return (
    <div className="w-[116px] shrink-0 overflow-auto border-r border-line p-2" aria-label="Page thumbnails">
      {pages.map((number) => (
        <button
          key={number}
          type="button"
          aria-label={`Page ${number}`}
          className={`mb-2 block rounded border ${number === current ? "border-accent" : "border-line"}`}
          onClick={() => onPick(number)}
        >
          <Thumbnail document={document} page={number} />
        </button>
      ))}
    </div>
  );
}

function Thumbnail({ document, page }: { document: PdfDocument; page: number }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    let cancelled = false;
    void document
      .getPage(page)
      .then(async (pdfPage) => {
        const base = pdfPage.getViewport({ scale: 1 });
        const viewport = pdfPage.getViewport({ scale: 92 / base.width });
        if (cancelled || !canvas.current) return;
        canvas.current.width = viewport.width;
        canvas.current.height = viewport.height;
        await pdfPage.render({ canvas: canvas.current, viewport }).promise;
      })
      .catch(() => undefined);
    return () => {
      cancelled = true;
    };
  }, [document, page]);
  return <canvas ref={canvas} width={92} height={120} />;
}
