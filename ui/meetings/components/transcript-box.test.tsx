// @vitest-environment jsdom
// The transcript box drawn from stored segments: text stays text, the Speakers
// view is offered only with labels and chosen by itself the first time they
// appear, and each state has its placeholder.
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { TranscriptSegment } from "../services/transcript-types";
import { TranscriptBox, type TranscriptBoxProps } from "./transcript-box";

const props = (patch: Partial<TranscriptBoxProps> = {}): TranscriptBoxProps => ({
  statusLine: "OpenAI Whisper Tiny selected and ready.",
  modelLabel: "OpenAI Whisper Tiny",
  processing: false,
  progress: null,
  liveText: "",
  segments: [],
  startedAt: new Date(2026, 0, 5, 9, 0, 0),
  passDone: false,
  ...patch,
});

describe("TranscriptBox", () => {
  afterEach(cleanup);

  it("shows markup in a transcript as text", () => {
    render(
      <TranscriptBox
        {...props({ segments: [{ startMs: 0, endMs: 1000, text: "<img src=x onerror=alert(1)> hi" }] })}
      />,
    );
    expect(screen.getByTestId("transcript-continuous").textContent).toBe("<img src=x onerror=alert(1)> hi");
    expect(document.querySelector("img")).toBeNull();
    expect(screen.queryByRole("button", { name: "Speakers" })).toBeNull();
    expect(screen.getByTestId("transcript-badge").textContent).toBe("Ready");
  });

  it("turns to the Speakers view once when labels first appear, and the user may leave it", () => {
    const labelled: TranscriptSegment[] = [
      { startMs: 0, endMs: 2000, text: "one two three", speakerId: 0 },
      { startMs: 2000, endMs: 8000, text: "four five", speakerId: 1 },
    ];
    const { rerender } = render(
      <TranscriptBox {...props({ segments: [{ startMs: 0, endMs: 8000, text: "one two three four five" }] })} />,
    );
    rerender(<TranscriptBox {...props({ segments: labelled })} />);
    expect(screen.getByTestId("transcript-speakers").textContent).toBe(
      "Speaker 1 [0:00 – 0:02]one two threeSpeaker 2 [0:02 – 0:08]four five",
    );
    fireEvent.click(screen.getByRole("button", { name: "Timelog" }));
    expect(screen.getByTestId("transcript-timelog").textContent).toContain("09:00:02 AM Speaker 2four five");
    rerender(<TranscriptBox {...props({ segments: [...labelled] })} />);
    expect(screen.queryByTestId("transcript-speakers")).toBeNull();
  });

  it.each([
    ["before any pass", props(), "[Raw transcript will appear here after recording finishes.]", "Idle"],
    [
      "while processing",
      props({ processing: true, segments: [{ startMs: 0, endMs: 1, text: "old" }] }),
      "[Processing audio… raw transcript will appear here when ready.]",
      "Processing",
    ],
    [
      "after a pass without text",
      props({ passDone: true, segments: [{ startMs: 0, endMs: 1, text: " " }] }),
      "[No transcript text was captured.]",
      "Idle",
    ],
  ])("%s", (_name, given, placeholder, badge) => {
    render(<TranscriptBox {...given} />);
    expect(screen.getByText(placeholder)).toBeTruthy();
    expect(screen.getByTestId("transcript-badge").textContent).toBe(badge);
  });

  it("shows an upload's stage, share, detail and remaining time", () => {
    render(
      <TranscriptBox
        {...props({
          processing: true,
          progress: { stage: "Transcribing file", detail: "OpenAI Whisper Tiny", progress: 41.4, etaMs: 62000 },
        })}
      />,
    );
    expect(screen.getByTestId("upload-progress").textContent).toBe(
      "Transcribing file41%OpenAI Whisper TinyAbout 1m 02s remaining · OpenAI Whisper Tiny[Working on the uploaded file now.]",
    );
    expect(screen.getByRole("progressbar").getAttribute("aria-valuenow")).toBe("41");
  });
});
