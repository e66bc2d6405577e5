// The real capture path: a private PulseAudio server in the journey's runtime
// folder with a null sink whose monitor (remapped as a source of its own, as
// WebKit lists no monitor as a microphone) is the default source, so the window
// records through GStreamer's PulseAudio source what `paplay` plays into the
// sink, as it would record a system default microphone. After a second of
// silence a spoken WAV (espeak-ng) is played; the stored recording is silent
// before it and loud where the speech played (speaker segmentation, which
// finds the loud stretches, says where).
import assert from "node:assert/strict";
import { execFile, execFileSync, spawn } from "node:child_process";
import { existsSync } from "node:fs";
import path from "node:path";
import { promisify } from "node:util";
import { after, before, describe, it } from "node:test";
import { launchIntoApp, privateHome } from "./harness.js";
import {
  confirmInDialog,
  showTranscriptBox,
  openAlert,
  openMeetingWithTiny,
  textOf,
  writeTinyModel,
} from "./meeting-tools.js";
import { byButton, click, findWindow, screenshotWindow, startWindowManager, waitUntil } from "./window-tools.js";

const shots = process.env.TAVORIN_SCREENSHOT_DIR ?? "/tmp";
const run = promisify(execFile);
const sink = "tavorin_meeting";
const microphone = "tavorin_meeting_microphone";
const durationMs = (file) => Math.round(Number(execFileSync("soxi", ["-D", file]).toString()) * 1000);

// A PulseAudio server of the private home alone; answers its environment and a stop.
async function startPulseAudio(home) {
  const env = {
    ...process.env,
    HOME: home.root,
    XDG_RUNTIME_DIR: home.env.XDG_RUNTIME_DIR,
    XDG_CONFIG_HOME: home.env.XDG_CONFIG_HOME,
  };
  delete env.PULSE_SERVER;
  const server = spawn(
    "pulseaudio",
    [
      "--daemonize=no",
      "-n",
      "--exit-idle-time=-1",
      "--log-target=stderr",
      "--load=module-native-protocol-unix auth-anonymous=1",
      `--load=module-null-sink sink_name=${sink} rate=48000 channels=1`,
      // WebKit lists no monitor source as a microphone; a source remapped from the monitor is one.
      `--load=module-remap-source source_name=${microphone} master=${sink}.monitor source_properties=device.description=Meeting-room-microphone`,
    ],
    { env, stdio: ["ignore", "ignore", "pipe"] },
  );
  let log = "";
  server.stderr.on("data", (data) => (log += data));
  const socket = path.join(home.env.XDG_RUNTIME_DIR, "pulse", "native");
  await waitUntil(
    async () =>
      existsSync(socket) &&
      (await run("pactl", ["info"], { env }).then(
        () => true,
        () => false,
      )),
    15000,
  ).catch((error) => {
    throw new Error(`PulseAudio did not start: ${log}\n${error}`);
  });
  execFileSync("pactl", ["set-default-source", microphone], { env });
  return {
    env,
    stop: () => server.kill("SIGTERM"),
  };
}

describe("meeting recording through PulseAudio", () => {
  let stopWindowManager;
  before(async () => {
    stopWindowManager = await startWindowManager();
  });
  after(async () => {
    await stopWindowManager?.();
  });

  it("records what plays into the default source, loud only where the speech played", { timeout: 240000 }, async () => {
    const home = privateHome();
    writeTinyModel(home);
    const speech = path.join(home.root, "speech.wav");
    execFileSync("espeak-ng", [
      "-w",
      speech,
      "Hello world. The crane arrives on Monday and the harbour team is ready.",
    ]);
    const spokenMs = durationMs(speech);
    const pulse = await startPulseAudio(home);
    const app = await launchIntoApp({ home, extraEnv: { OMP_WAIT_POLICY: "passive" } });
    const { driver } = app;
    const call = async (command, args) => {
      const answer = await app.invoke(command, args);
      assert.equal(answer.ok, true, JSON.stringify(answer));
      return answer.value;
    };
    try {
      const sessionId = await openMeetingWithTiny(app);
      await click(driver, byButton("Start recording"));
      await confirmInDialog(driver, "Start recording?", "Start recording");
      await waitUntil(async () => {
        const alert = await openAlert(driver);
        if (alert) throw new Error(`The page alerted: ${alert}`);
        return (await textOf(driver, "[data-testid='capture-status']")).startsWith(
          "Recording with OpenAI Whisper Tiny.",
        );
      }, 15000);
      await waitUntil(async () => (await textOf(driver, "[data-testid='recording-elapsed']")) >= "00:01", 10000);
      const playedAt = await driver.executeScript("return Date.now()");
      await run("paplay", [`--device=${sink}`, speech], { env: pulse.env });
      // The monitor trails the sink a little; a second more of silence follows.
      const after = await textOf(driver, "[data-testid='recording-elapsed']");
      await waitUntil(async () => (await textOf(driver, "[data-testid='recording-elapsed']")) > after, 10000);
      // The input's own name is offered once the microphone was allowed.
      const names = await driver.executeScript(
        "return [...document.querySelectorAll(\"select[aria-label='Microphone'] option\")].map((o) => o.textContent)",
      );
      assert.equal(names[0], "System default microphone");
      assert.ok(
        names.some((name) => /Meeting-room-microphone/.test(name)),
        JSON.stringify(names),
      );
      const window = await findWindow("^Tavorin$");
      await showTranscriptBox(driver);
      screenshotWindow(window, path.join(shots, "meeting-recording-pulseaudio.png"));
      await click(driver, byButton("Stop recording"));
      await confirmInDialog(driver, "Stop recording?", "Stop recording");
      const stoppedAt = await driver.executeScript("return Date.now()");
      await waitUntil(async () => (await textOf(driver, "[data-testid='transcript-badge']")) === "Ready", 60000);

      const [row] = await call("workspace_db_select", {
        query: "SELECT audio_path, raw_transcript_started_at FROM meeting_note_transcripts WHERE session_id = $1",
        bindValues: [sessionId],
      });
      assert.equal(row.audio_path, `tavorin-files://recording/${sessionId}`);
      const copy = await call("resolve_recording_path", { pathOrUri: row.audio_path });
      const loud = await call("diarize_audio", { wavPath: copy });
      assert.ok(loud.length > 0, "the recording is silent throughout");
      const startedAt = Date.parse(row.raw_transcript_started_at);
      const speechStart = playedAt - startedAt;
      const first = loud[0].startMs;
      const last = loud.at(-1).endMs;
      // A recording shorter than the time it was recording for lost audio on the way.
      const recordedMs = durationMs(copy);
      const timing = `played from ${speechStart} ms; ${recordedMs} ms recorded over ${stoppedAt - startedAt} ms`;
      // Silent for the first second, loud from about when paplay began to about when it ended.
      assert.ok(first >= 500, `loud from ${first} ms, ${timing}`);
      assert.ok(Math.abs(first - speechStart) <= 1500, `loud from ${first} ms, ${timing}`);
      assert.ok(
        last - first >= spokenMs * 0.6 && last - first <= spokenMs + 2000,
        `loud ${first}-${last} ms for ${spokenMs} ms of speech, ${timing}`,
      );
    } finally {
      await app.close();
      pulse.stop();
    }
  });
});
