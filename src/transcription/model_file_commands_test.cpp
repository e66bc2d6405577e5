/*
 * Runs the registered model file commands against a fake HTTPS host and a private data folder, and
 * checks answers, events and what is left on disk. The fixture points the downloader at the fake
 * host through its environment settings, so the download tests go through the real client, part
 * file and rename. The failure and cancellation tests look at the folder afterwards as well as at
 * the error. The last tests need no host and cover listing, deleting and folder naming.
 */
#include "transcription/model_file_commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "testing/cpp/fake_download_host.h"
#include "testing/cpp/reply_checks.h"
#include "testing/cpp/speech_fixtures.h"
#include "transcription/local_models.h"
#include "transcription/model_download.h"

namespace tavorin::transcription {
namespace {

namespace fs = std::filesystem;
using testing::call_registered;
using testing::error_of;
using testing::kTinyModelValue;
using testing::SpeechDataHome;
using testing::TestApp;
using testing::value_of;
using testing::fakes::FakeDownloadHost;
using testing::fakes::HostedArtifact;
using testing::fakes::ScopedEnv;

// The path the downloader must build from the default arguments; hosting a body under it also
// checks the address.
constexpr char kTinyPath[] = "/ggerganov/whisper.cpp/resolve/main/ggml-tiny.bin";

// The sequence starts 7, 38, 69 and repeats only after 251 bytes. As 251 is a prime, blocks of a
// power of two that were swapped, lost or written twice would not line up again.
std::string pattern_bytes(size_t n) {
  std::string out(n, '\0');
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>((i * 31 + 7) % 251);
  return out;
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The defaults form a valid request, so a test changes just the argument it is about.
Json download_args(const std::string& repo = "ggerganov/whisper.cpp", const std::string& value = kTinyModelValue,
                   const std::string& filename = "ggml-tiny.bin") {
  return {{"modelValue", value}, {"huggingFaceRepo", repo}, {"filename", filename}};
}

// A fake file host the download commands are pointed at, and a private app data folder.
struct DownloadTest : ::testing::Test {
  void SetUp() override { ASSERT_TRUE(host.ready()); }
  // Filters by the full event name, so events of another model value are not counted. It collects
  // from the start of the test, earlier downloads included.
  std::vector<Json> progress(const std::string& value = kTinyModelValue) {
    std::vector<Json> out;
    for (const auto& [name, payload] : t.host.events()) {
      if (name == "transcription-model:progress:" + value) out.push_back(payload);
    }
    return out;
  }
  bool no_part_files() {
    std::error_code ec;
    // If the models folder does not exist, the iterator sets the error and the loop is skipped,
    // which counts as no part files.
    for (auto it = fs::recursive_directory_iterator(home.models_root(), ec); !ec && it != fs::end(it); ++it) {
      if (it->path().extension() == ".part") return false;
    }
    return true;
  }
  // The order of members matters: the host must exist before the two settings below read its
  // address and certificate bundle, and they are undone before it goes.
  FakeDownloadHost host;
  SpeechDataHome home;
  ScopedEnv base{"TAVORIN_HUGGING_FACE_BASE_URL", host.base_url()};
  ScopedEnv ca{"TAVORIN_HUGGING_FACE_CA_BUNDLE", host.ca_bundle()};
  TestApp t;
};

TEST_F(DownloadTest, WritesTheFileWithRisingProgressEndingAtItsSize) {
  std::string bytes = pattern_bytes(600 * 1024);
  HostedArtifact artifact{200, bytes};
  // Spreads the body over time so that the 100 ms throttle lets more than one event through.
  artifact.pause = std::chrono::milliseconds(40);
  host.host(kTinyPath, artifact);

  // Outer slashes of the repository do not change the address.
  Json path =
      value_of(call_registered(t.app, "download_transcription_model", download_args("/ggerganov/whisper.cpp/")));
  fs::path expected = home.model_folder(kTinyModelValue) / "ggml-tiny.bin";
  EXPECT_EQ(path, expected.string());
  EXPECT_EQ(read_all(expected), bytes);
  // One request and no more: the slashes were removed before the address was built, not tried and
  // corrected.
  EXPECT_EQ(host.requested_paths(), std::vector<std::string>{kTinyPath});
  EXPECT_EQ(host.user_agents(), std::vector<std::string>{"Tavorin/0.1 (meeting-notes)"});

  auto events = progress();
  ASSERT_GE(events.size(), 2u);
  uint64_t previous = 0;
  for (const auto& e : events) {
    // The 13 characters are the opening brace and the quoted first key, which pins the order of
    // members in the payload.
    EXPECT_EQ(dump_json(e).substr(0, 13), R"({"downloaded")");
    EXPECT_EQ(e["modelValue"], kTinyModelValue);
    EXPECT_EQ(e["total"], bytes.size());
    // Strictly greater, so a closing event that repeated the last count would fail here.
    EXPECT_GT(e["downloaded"].get<uint64_t>(), previous);
    previous = e["downloaded"];
  }
  EXPECT_EQ(previous, bytes.size());
  EXPECT_TRUE(no_part_files());
}

TEST_F(DownloadTest, FollowsRedirectsAndReportsAnUnknownTotal) {
  std::string bytes = pattern_bytes(200 * 1024);
  HostedArtifact moved{302, ""};
  moved.redirect_to = "/storage/ggml-tiny.bin";
  host.host(kTinyPath, moved);
  HostedArtifact chunked{200, bytes};
  // A chunked body announces no length, which is what makes the total unknown.
  chunked.chunked = true;
  host.host("/storage/ggml-tiny.bin", chunked);

  ASSERT_TRUE(call_registered(t.app, "download_transcription_model", download_args()).ok);
  // The file takes the model's name, not one from the redirect's address.
  EXPECT_EQ(read_all(home.model_folder(kTinyModelValue) / "ggml-tiny.bin"), bytes);
  auto events = progress();
  ASSERT_FALSE(events.empty());
  for (const auto& e : events) EXPECT_TRUE(e["total"].is_null()) << e;
  EXPECT_EQ(events.back()["downloaded"], bytes.size());
}

// The file is written out in stretches of a few MiB: a body spanning several,
// ending partway into the last, arrives byte for byte.
TEST_F(DownloadTest, WritesABodyLargerThanTheWriteBufferWhole) {
  // 9 MiB and 4097 bytes is more than two full 4 MiB buffers, and the odd tail must come from the
  // last drain.
  std::string bytes = pattern_bytes((size_t{9} << 20) + 4097);
  host.host(kTinyPath, HostedArtifact{200, bytes});

  ASSERT_TRUE(call_registered(t.app, "download_transcription_model", download_args()).ok);
  std::string got = read_all(home.model_folder(kTinyModelValue) / "ggml-tiny.bin");
  EXPECT_EQ(got.size(), bytes.size());
  EXPECT_TRUE(got == bytes);
  EXPECT_EQ(progress().back()["downloaded"], bytes.size());
  EXPECT_TRUE(no_part_files());
}

// A failed refetch used to empty the good model first and leave a partial file
// under its name; the good file now stays until a whole new one replaces it.
TEST_F(DownloadTest, FailuresLeaveNoFileAndKeepAnEarlierGoodOne) {
  std::string good = "a good model";
  std::string url = host.base_url() + kTinyPath;
  HostedArtifact cut{200, pattern_bytes(300 * 1024)};
  // The reply promises 300 KiB and ends after 100 KiB, so the failure comes when a part file has
  // already been started.
  cut.cut_after = 100 * 1024;
  struct Case {
    const char* name;
    std::optional<HostedArtifact> artifact;
    std::string error;
  } cases[] = {
      {"404", std::nullopt, "HF returned HTTP 404 Not Found for " + url},
      {"500", HostedArtifact{500, "oops"}, "HF returned HTTP 500 Internal Server Error for " + url},
      {"cut body", cut, "HF stream error: "},
  };
  // Each failure runs once on an empty folder and once over an installed model, since the two
  // leave different things to check.
  for (bool earlier_model : {false, true}) {
    for (const auto& c : cases) {
      fs::path model = home.model_folder(kTinyModelValue) / "ggml-tiny.bin";
      fs::remove_all(home.models_root());
      if (earlier_model) home.install_model_bytes(kTinyModelValue, good);
      // The 404 case carries no artifact and gets an empty one with that status here.
      host.host(kTinyPath, c.artifact.value_or(HostedArtifact{404, ""}));
      std::string error = error_of(call_registered(t.app, "download_transcription_model", download_args()));
      // Compares only as much as the expected text holds, because the cause after "HF stream
      // error: " is the client's wording.
      EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.name << ": " << error;
      // The folder is made before the request is sent, so it remains even when the download fails.
      EXPECT_TRUE(fs::is_directory(home.model_folder(kTinyModelValue))) << c.name;
      if (earlier_model) {
        EXPECT_EQ(read_all(model), good) << c.name;
      } else {
        EXPECT_FALSE(fs::exists(model)) << c.name;
      }
      EXPECT_TRUE(no_part_files()) << c.name;
    }
  }
}

TEST_F(DownloadTest, RefusesValuesFilesAndRepositoriesThatCouldLeaveTheModelFolder) {
  // A second model on disk shows whether a refused delete reached beyond its own folder.
  fs::path other = home.install_model("local:openai-whisper-small");
  struct Case {
    const char* name;
    const char* command;
    Json args;
    std::string error;
  } cases[] = {
      {"file outside the folder", "download_transcription_model",
       download_args("ggerganov/whisper.cpp", kTinyModelValue, "../x"),
       "Model file `../x` is not the file of `local:openai-whisper-tiny`."},
      {"another model's file", "download_transcription_model",
       download_args("ggerganov/whisper.cpp", kTinyModelValue, "ggml-small.bin"),
       "Model file `ggml-small.bin` is not the file of `local:openai-whisper-tiny`."},
      {"empty value", "download_transcription_model", download_args("ggerganov/whisper.cpp", ""),
       "Local transcription is not implemented for ``. Pick an OpenAI Whisper option."},
      {"repository with a parent step", "download_transcription_model", download_args("ggerganov/../x"),
       "Hugging Face repository `ggerganov/../x` is not an owner/name id."},
      {"repository with a query", "download_transcription_model", download_args("a/b?c"),
       "Hugging Face repository `a/b?c` is not an owner/name id."},
      {"bare repository name", "download_transcription_model", download_args("whisper.cpp"),
       "Hugging Face repository `whisper.cpp` is not an owner/name id."},
      {"delete the root",
       "delete_transcription_model",
       {{"modelValue", ""}},
       "Local transcription is not implemented for ``. Pick an OpenAI Whisper option."},
      {"list the root",
       "list_transcription_model_files",
       {{"modelValue", ""}},
       "Local transcription is not implemented for ``. Pick an OpenAI Whisper option."},
      {"delete an unknown value",
       "delete_transcription_model",
       {{"modelValue", "local:../.."}},
       "Local transcription is not implemented for `local:../..`. Pick an OpenAI Whisper option."},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(call_registered(t.app, c.command, c.args)), c.error) << c.name;
  // The host saw nothing: each refusal came before any request.
  EXPECT_TRUE(host.requested_paths().empty());
  EXPECT_TRUE(fs::exists(other));
  // This is where "../x" would have landed, one step up from the model's folder.
  EXPECT_FALSE(fs::exists(home.models_root() / "x"));
}

TEST_F(DownloadTest, CancelStopsARunningDownloadAndASecondOneReplacesIt) {
  // A body that trickles for longer than the test waits.
  HostedArtifact slow{200, pattern_bytes(400 * 1024)};
  // 400 pieces of 1 KiB, 100 ms apart, take about 40 seconds, far longer than the test needs to
  // step in.
  slow.piece_bytes = 1024;
  slow.pause = std::chrono::milliseconds(100);
  host.host(kTinyPath, slow);
  auto wait_for_progress = [&] {
    // Polls for at most 10 seconds (1000 times 10 ms), so a download that never starts fails the
    // test instead of hanging it.
    for (int i = 0; i < 1000 && progress().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(progress().empty());
  };

  // The command blocks until the download ends, so it runs on its own thread while this one
  // cancels it.
  auto first = std::async(std::launch::async,
                          [&] { return call_registered(t.app, "download_transcription_model", download_args()); });
  wait_for_progress();
  EXPECT_EQ(call_registered(t.app, "cancel_transcription_model_download", {{"modelValue", kTinyModelValue}}).body,
            "null");
  EXPECT_EQ(error_of(first.get()), kDownloadCancelled);
  EXPECT_FALSE(fs::exists(home.model_folder(kTinyModelValue) / "ggml-tiny.bin"));
  EXPECT_TRUE(no_part_files());

  // A second download of the same model stops the first before it writes.
  auto again = std::async(std::launch::async,
                          [&] { return call_registered(t.app, "download_transcription_model", download_args()); });
  // Waits for the second request rather than for progress, because the events of the first
  // download are still recorded and would satisfy that wait at once.
  for (int i = 0; i < 1000 && host.requested_paths().size() < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::string whole = pattern_bytes(50 * 1024);
  // Swapped only after the running download has made its request, so that one keeps the slow body
  // and the replacement gets the short one.
  host.host(kTinyPath, HostedArtifact{200, whole});
  auto replacement = call_registered(t.app, "download_transcription_model", download_args());
  // The replacement has returned by now, and it could enter only after the older download had
  // given up its slot.
  EXPECT_EQ(error_of(again.get()), kDownloadCancelled);
  EXPECT_TRUE(replacement.ok) << replacement.body;
  EXPECT_EQ(read_all(home.model_folder(kTinyModelValue) / "ggml-tiny.bin"), whole);
  EXPECT_TRUE(no_part_files());
  // Cancelling with nothing running changes nothing.
  EXPECT_EQ(call_registered(t.app, "cancel_transcription_model_download", Json::object()).body, "null");
}

TEST(ModelFiles, ListAndDeleteWorkOnTheModelFolderOnly) {
  SpeechDataHome home;
  TestApp t;
  Json tiny = {{"modelValue", kTinyModelValue}};
  // Before any download there is no folder; both commands treat that as an ordinary state.
  EXPECT_EQ(call_registered(t.app, "list_transcription_model_files", tiny).body, "[]");
  EXPECT_EQ(call_registered(t.app, "delete_transcription_model", tiny).body, "null");

  fs::path folder = home.model_folder(kTinyModelValue);
  fs::create_directories(folder / "sub");
  // Written out of order to show the sorting, with a part file that must not be listed.
  for (const char* name : {"b.bin", "a.bin", "ggml-tiny.bin.part"}) testing::write_file(folder / name, "x");
  // Points at a listed regular file, yet must stay out because links are not followed.
  fs::create_symlink(folder / "a.bin", folder / "link.bin");
  fs::path other = home.install_model("local:openai-whisper-small");
  EXPECT_EQ(call_registered(t.app, "list_transcription_model_files", tiny).body, R"(["a.bin","b.bin"])");
  EXPECT_EQ(call_registered(t.app, "delete_transcription_model", tiny).body, "null");
  EXPECT_FALSE(fs::exists(folder));
  // The neighbouring model under the same root is untouched.
  EXPECT_TRUE(fs::exists(other));
  EXPECT_EQ(folder.filename(), "local_openai-whisper-tiny");
}

TEST(ModelFolders, NameEveryCharacterButLettersDigitsAndHyphens) {
  EXPECT_EQ(sanitize_model_dir_name("local:openai-whisper-large-v3-turbo"), "local_openai-whisper-large-v3-turbo");
  // Dot, slash, backslash and space each become an underscore, and an underscore stays one.
  EXPECT_EQ(sanitize_model_dir_name("a.b/c\\d_e f"), "a_b_c_d_e_f");
  // Letters outside ASCII count as letters and are kept.
  EXPECT_EQ(sanitize_model_dir_name("modèle:日本"), "modèle_日本");
  // A byte that is not valid UTF-8 turns into a single underscore.
  EXPECT_EQ(sanitize_model_dir_name("x\xff"), "x_");
}

}  // namespace
}  // namespace tavorin::transcription
