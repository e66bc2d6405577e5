// Cost of velomar_tolvan_transcribe_file for a one-hour recording (16 kHz mono
// 16-bit WAV, about 115 MB) sent to the fake hosted service over HTTPS, beside
// `curl -F` sending the same file to the same route with the same token in the
// same run: the least any multipart upload of it must do. The upload should stay
// within 1.2 times the reference.
//
// "rss_growth_MB" is how far the process's peak resident memory rose above
// where it stood before the upload: the file is streamed, never read whole, so
// it should stay below 32 MB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <mutex>

#include "auth/account_state.h"
#include "auth/credential_store.h"
#include "auth/session_refresh.h"
#include "auth/tolvan_upload_commands.h"
#include "testing/cpp/fake_hosted_service.h"
#include "testing/cpp/temp_dir.h"

namespace tavorin::auth {
namespace {

constexpr uint64_t kOneHourBytes = 44 + uint64_t{3600} * 16000 * 2;

// The bench runs outside the test keyring; the refresh token lives here.
class MemoryStore : public CredentialStore {
 public:
  AuthResult<std::optional<std::string>> get(const std::string& key) override {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    return it == values_.end() ? std::optional<std::string>() : it->second;
  }
  AuthStatusResult set(const std::string& key, const std::string& value) override {
    std::lock_guard lock(mutex_);
    values_[key] = value;
    return auth_ok();
  }
  AuthStatusResult remove(const std::string& key) override {
    std::lock_guard lock(mutex_);
    values_.erase(key);
    return auth_ok();
  }
  AuthResult<PeekedCredential> peek(const std::string& key) override {
    auto value = get(key);
    return PeekedCredential{false, *value};
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::string> values_;
};

struct UploadBench {
  testing::fakes::FakeHostedService fake;
  testing::TempDir root;
  std::string path;
  std::shared_ptr<AccountState> state;

  UploadBench() {
    if (!fake.running()) return;
    auto folder = root.path() / "tavorin-recordings-bench01";
    std::filesystem::create_directory(folder);
    ::chmod(folder.c_str(), 0700);
    path = (folder / "meeting.wav").string();
    write_one_hour_wav(path);
    auto store = std::make_shared<MemoryStore>();
    Json seeded = fake.seed_session({{"email", "bench@example.com"}});
    (void)store->set(kRefreshTokenKey, seeded["refreshToken"].get<std::string>());
    auto built = build_auth_state(
        {fake.web_base(), fake.api_base(), fake.ca_bundle()}, store, [](const std::string&, const Json&) {},
        [] { return WallClock::now(); });
    if (!built.ok()) return;
    state = std::move(built).value();
    // The first call would otherwise time a token refresh too.
    if (!valid_session(*state).ok()) state.reset();
  }

  static void write_one_hour_wav(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    std::string header = "RIFF";
    auto put32 = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) header.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    uint32_t data = static_cast<uint32_t>(kOneHourBytes - 44);
    put32(36 + data);
    header += "WAVEfmt ";
    put32(16);
    header += std::string("\x01\x00\x01\x00", 4);
    put32(16000);
    put32(32000);
    header += std::string("\x02\x00\x10\x00", 4);
    header += "data";
    put32(data);
    out << header;
    std::string second(32000, '\0');
    for (size_t i = 0; i < second.size(); ++i) second[i] = static_cast<char>((i * 31) & 0xff);
    for (int s = 0; s < 3600; ++s) out.write(second.data(), static_cast<std::streamsize>(second.size()));
  }
};

UploadBench& bench() {
  static UploadBench* b = new UploadBench();
  return *b;
}

long status_kb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return 0;
}

void BM_TolvanUploadOneHourRecording(benchmark::State& s) {
  UploadBench& b = bench();
  if (!b.state) return s.SkipWithError("the fake hosted service did not start (node on PATH?)");
  double worst_growth_mb = 0;
  for (auto _ : s) {
    // Resets the peak so it measures this upload alone.
    std::ofstream("/proc/self/clear_refs") << "5";
    long before = status_kb("VmRSS:");
    auto answer = send_tolvan_upload(*b.state, {b.path, "standard"}, b.root.path());
    long peak = status_kb("VmHWM:");
    if (!answer.ok() || (*answer)["received"]["size"] != kOneHourBytes) {
      s.SkipWithError(answer.ok() ? "the fake received another size" : answer.error().c_str());
      break;
    }
    worst_growth_mb = std::max(worst_growth_mb, static_cast<double>(peak - before) / 1024.0);
  }
  s.counters["rss_growth_MB"] = worst_growth_mb;
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations() * kOneHourBytes));
}
BENCHMARK(BM_TolvanUploadOneHourRecording)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ReferenceCurlFormUpload(benchmark::State& s) {
  UploadBench& b = bench();
  if (!b.state) return s.SkipWithError("the fake hosted service did not start (node on PATH?)");
  auto session = valid_session(*b.state);
  if (!session.ok()) return s.SkipWithError("no session");
  const std::string url = b.fake.api_base() + kTolvanTranscribePath;
  const std::string auth = "Authorization: Bearer " + session->access_token;
  const std::string file = "file=@" + b.path + ";type=audio/wav";
  for (auto _ : s) {
    pid_t pid = ::fork();
    if (pid == 0) {
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::execlp("curl", "curl", "-sS", "--fail", "--noproxy", "*", "--cacert", b.fake.ca_bundle().c_str(), "-H",
               auth.c_str(), "-H", "Expect:", "-F", file.c_str(), "-F", "model=standard", url.c_str(),
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      s.SkipWithError("curl could not upload the file");
      break;
    }
  }
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations() * kOneHourBytes));
}
BENCHMARK(BM_ReferenceCurlFormUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace tavorin::auth
