// On-device transcription beside the bare library on the same audio, model,
// threads and greedy settings, with a generated model of ggml-tiny's shape:
//   - transcribe_full_local on 60 s, first call (model load included) and warm,
//     and its body alone on the calling thread, beside whisper_init +
//     whisper_full_with_state and the decode alone (each also on a thread of
//     its own, as the app decodes on its blocking pool);
//   - a live 3 s chunk beside one whisper_full_with_state on its 3.5 s decode
//     buffer, and the 200th chunk of a stream beside the 2nd;
//   - a 256 MB model download from the fake file host beside the same transfer
//     read and thrown away by the same HTTP client.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <thread>

#include "common/http_client.h"
#include "testing/cpp/fake_download_host.h"
#include "testing/cpp/speech_fixtures.h"
#include "testing/cpp/test_app.h"
#include "testing/cpp/whisper_test_model.h"
#include "transcription/libwhisper.h"
#include "transcription/local_transcription.h"
#include "transcription/model_cache.h"
#include "transcription/transcription_streams.h"
#include "transcription/whisper_engine.h"

namespace tavorin::transcription {
namespace {

using testing::kTinyModelValue;

// One data folder with the tiny-shaped model and a 60 s WAV, for the whole process.
struct BenchData {
  testing::SpeechDataHome home;
  std::filesystem::path model;
  std::string wav;
  std::vector<int16_t> minute = testing::sine_samples(60.0, 0.3);
  BenchData() {
    model = home.install_model_bytes(kTinyModelValue, testing::whisper_test_model_bytes(testing::tiny_model_shape()));
    wav = home.dir() / "minute.wav";
    testing::write_file(wav, testing::wav_bytes(minute));
  }
};

BenchData& data() {
  static BenchData* d = new BenchData();
  return *d;
}

// The references call the same module the app opens.
const Libwhisper& bare() {
  const auto& loaded = load_libwhisper();
  if (!loaded) throw std::runtime_error(loaded.error());
  return *loaded;
}

whisper_full_params bare_params(bool stream) {
  whisper_full_params p = bare().whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
  p.greedy.best_of = 1;
  p.n_threads = whisper_thread_count();
  p.language = "auto";
  p.print_progress = false;
  p.no_context = !stream;
  p.single_segment = stream;
  return p;
}

// The app's load parameters (flash attention off, no token alignment);
// `flash`: the library's default of flash attention on instead, to show what
// that setting is worth on this machine.
whisper_context_params bare_context_params(bool flash = false) {
  whisper_context_params p = bare().whisper_context_default_params();
  p.use_gpu = false;
  p.flash_attn = flash;
  p.gpu_device = 0;
  p.dtw_token_timestamps = false;
  return p;
}

void expect_ok(benchmark::State& state, const std::optional<lib::CommandReply>& reply) {
  if (!reply || !reply->ok) state.SkipWithError(reply ? reply->body.c_str() : "unknown command");
}

void BM_TranscribeFullLocal60s(benchmark::State& state) {
  auto& d = data();
  testing::TestApp t;
  bool warm = state.range(0) == 1;
  Json args = {{"modelValue", kTinyModelValue}, {"wavPath", d.wav}, {"useGpu", false}};
  if (warm) expect_ok(state, testing::invoke(t.app, "transcribe_full_local", args));
  for (auto _ : state) {
    if (!warm) clear_whisper_model_cache();
    expect_ok(state, testing::invoke(t.app, "transcribe_full_local", args));
  }
  state.SetLabel(warm ? "app, warm model" : "app, model load included");
}
BENCHMARK(BM_TranscribeFullLocal60s)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The command's body on the calling thread, warm: the app's work without the
// dispatcher and its blocking pool.
void BM_TranscribeWavFile60s(benchmark::State& state) {
  auto& d = data();
  if (!transcribe_wav_file(kTinyModelValue, d.wav, false)) state.SkipWithError("warm-up decode");
  for (auto _ : state) {
    auto result = transcribe_wav_file(kTinyModelValue, d.wav, false);
    if (!result) state.SkipWithError(result.error().c_str());
  }
  state.SetLabel("app's decode on the calling thread, warm model");
}
BENCHMARK(BM_TranscribeWavFile60s)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareWhisper60s(benchmark::State& state) {
  auto& d = data();
  bool warm = state.range(0) == 1;
  std::vector<float> floats = pcm16_to_f32(d.minute);
  bool flash = state.range(2) == 1;
  whisper_context_params cp = bare_context_params(flash);
  whisper_context* kept = warm ? bare().whisper_init_from_file_with_params_no_state(d.model.c_str(), cp) : nullptr;
  auto decode = [&] {
    whisper_context* ctx = warm ? kept : bare().whisper_init_from_file_with_params_no_state(d.model.c_str(), cp);
    whisper_state* st = bare().whisper_init_state(ctx);
    bare().whisper_full_with_state(ctx, st, bare_params(false), floats.data(), static_cast<int>(floats.size()));
    benchmark::DoNotOptimize(bare().whisper_full_n_segments_from_state(st));
    bare().whisper_free_state(st);
    if (!warm) bare().whisper_free(ctx);
  };
  for (auto _ : state) {
    if (state.range(1) == 1) {
      std::thread(decode).join();
    } else {
      decode();
    }
  }
  if (kept) bare().whisper_free(kept);
  std::string where = state.range(1) == 1 ? ", on a thread of its own" : "";
  if (flash) where += ", flash attention on (not the app's setting)";
  state.SetLabel((warm ? "reference: bare decode, model loaded" : "reference: bare load and decode") + where);
}
// Args: warm model, own thread, flash attention.
BENCHMARK(BM_BareWhisper60s)
    ->Args({0, 0, 0})
    ->Args({0, 1, 0})
    ->Args({1, 0, 0})
    ->Args({1, 1, 0})
    ->Args({0, 0, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// range(0): the chunk measured (2 or 200); chunks before it are sent untimed.
void BM_StreamChunk3s(benchmark::State& state) {
  data();
  auto chunk = testing::sine_samples(3.0, 0.3);
  auto nth = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    if (!open_transcription_stream("bench", kTinyModelValue, 16000, false)) state.SkipWithError("stream start");
    for (int i = 1; i < nth; ++i) (void)push_stream_chunk("bench", chunk, 16000);
    state.ResumeTiming();
    auto delta = push_stream_chunk("bench", chunk, 16000);
    if (!delta) state.SkipWithError(delta.error().c_str());
  }
  close_transcription_stream("bench");
  state.SetLabel("app, chunk " + std::to_string(nth));
}
// The 2nd chunk as often as its reference decode; the 200th once, as the 199
// before it take about half a minute.
BENCHMARK(BM_StreamChunk3s)->Arg(2)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StreamChunk3s)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareStreamDecode3500ms(benchmark::State& state) {
  auto& d = data();
  std::vector<float> floats = pcm16_to_f32(testing::sine_samples(3.5, 0.3));
  bool flash = state.range(0) == 1;
  whisper_context_params cp = bare_context_params(flash);
  whisper_context* ctx = bare().whisper_init_from_file_with_params_no_state(d.model.c_str(), cp);
  whisper_state* st = bare().whisper_init_state(ctx);
  // The measured chunk of a stream is never its first decode; neither is this.
  bare().whisper_full_with_state(ctx, st, bare_params(true), floats.data(), static_cast<int>(floats.size()));
  for (auto _ : state) {
    bare().whisper_full_with_state(ctx, st, bare_params(true), floats.data(), static_cast<int>(floats.size()));
  }
  bare().whisper_free_state(st);
  bare().whisper_free(ctx);
  state.SetLabel(flash ? "reference: bare decode of the 3.5 s buffer, flash attention on (not the app's setting)"
                       : "reference: bare decode of the 3.5 s buffer");
}
BENCHMARK(BM_BareStreamDecode3500ms)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr size_t kDownloadBytes = size_t{256} << 20;

testing::fakes::FakeDownloadHost& download_host() {
  static auto* host = [] {
    auto* h = new testing::fakes::FakeDownloadHost();
    h->host("/ggerganov/whisper.cpp/resolve/main/ggml-tiny.bin",
            testing::fakes::HostedArtifact{200, std::string(kDownloadBytes, '\x2a')});
    return h;
  }();
  return *host;
}

void BM_ModelDownload256MB(benchmark::State& state) {
  auto& host = download_host();
  testing::SpeechDataHome home;
  testing::fakes::ScopedEnv base("TAVORIN_HUGGING_FACE_BASE_URL", host.base_url());
  testing::fakes::ScopedEnv ca("TAVORIN_HUGGING_FACE_CA_BUNDLE", host.ca_bundle());
  testing::TestApp t;
  Json args = {
      {"modelValue", kTinyModelValue}, {"huggingFaceRepo", "ggerganov/whisper.cpp"}, {"filename", "ggml-tiny.bin"}};
  for (auto _ : state) expect_ok(state, testing::invoke(t.app, "download_transcription_model", args));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDownloadBytes));
  state.SetLabel("app: file, progress events, rename");
}
BENCHMARK(BM_ModelDownload256MB)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DiscardedTransfer256MB(benchmark::State& state) {
  auto& host = download_host();
  http::Client client;
  http::Request request;
  auto url = http::Url::parse(host.base_url() + "/ggerganov/whisper.cpp/resolve/main/ggml-tiny.bin");
  if (!url) state.SkipWithError(url.error().c_str());
  request.url = std::move(url).value();
  request.ca_bundle = host.ca_bundle();
  request.direct = true;
  request.max_body_bytes = 0;
  request.limits.total = std::chrono::milliseconds(0);
  for (auto _ : state) {
    uint64_t got = 0;
    client.stream(request, [&](std::string_view piece) {
      got += piece.size();
      return true;
    });
    if (got != kDownloadBytes) state.SkipWithError("short transfer");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDownloadBytes));
  state.SetLabel("reference: the same transfer, thrown away");
}
BENCHMARK(BM_DiscardedTransfer256MB)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tavorin::transcription
