/*
 * Plays the Ollama side for tests, either as an HTTP server inside the test process or as a shell
 * script that stands in for the program. The server runs its handler on connection threads, so the
 * scripted replies and the request log share one mutex, and a path without a script gets a canned
 * answer. The script passes what it was started with back to the test through a record file, which
 * the test polls for. Two further guards cover state outside the object: an environment variable
 * and a machine-wide lock file.
 */
#include "testing/cpp/fake_ollama.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace tavorin::testing::fakes {
namespace {

namespace fs = std::filesystem;

ScriptedReply default_reply(const std::string& path, const std::string& body) {
  ScriptedReply r;
  if (path == "/api/tags") {
    r.pieces = {R"({"models":[{"name":"llama3:8b","size":4661224676,"modified_at":"2024-05-01T10:00:00Z"}]})"};
  } else if (path == "/api/chat") {
    // This is a plain text match, so only a body with no space after the colon gets the one-shot
    // answer; any other chat body gets the three NDJSON lines.
    if (body.find("\"stream\":false") != std::string::npos) {
      r.pieces = {R"({"message":{"role":"assistant","content":"Hello"},"done":true})"};
    } else {
      r.content_type = "application/x-ndjson";
      r.pieces = {"{\"message\":{\"content\":\"Hel\"},\"done\":false}\n",
                  "{\"message\":{\"content\":\"lo\"},\"done\":false}\n", "{\"done\":true,\"eval_count\":2}\n"};
    }
  } else if (path == "/api/embed") {
    r.pieces = {R"({"embeddings":[[0.5,0.25]]})"};
  } else {
    r.status = 404;
    r.pieces = {R"({"error":"not found"})"};
  }
  return r;
}

}  // namespace

FakeOllamaServer::FakeOllamaServer(const std::string& host, int port) : host_(host) {
  // The connection threads can call serve() before this constructor has returned. That works
  // because serve() uses only the mutex, the scripts and the log, which are built before the body
  // runs.
  server_ = std::make_unique<LoopbackHttpServer>(
      host, port, [this](const HttpRequest& request, HttpResponder& out) { serve(request, out); });
  port_ = server_->port();
}

// Stopping the server joins its connection threads, which may still be inside serve() using the
// mutex and the maps.
FakeOllamaServer::~FakeOllamaServer() { server_.reset(); }

std::string FakeOllamaServer::base_url() const {
  std::string host = host_.find(':') != std::string::npos ? "[" + host_ + "]" : host_;
  return "http://" + host + ":" + std::to_string(port_);
}

// The key must be the path without a query, since serve() cuts that off before the lookup. A
// script stays in force for later requests until it is replaced.
void FakeOllamaServer::script(const std::string& path, ScriptedReply reply) {
  std::lock_guard lock(mutex_);
  scripts_[path] = std::move(reply);
}

std::vector<RecordedRequest> FakeOllamaServer::requests() {
  // Returns a copy made under the lock, because connection threads may append while the test looks
  // at it.
  std::lock_guard lock(mutex_);
  return requests_;
}

void FakeOllamaServer::serve(const HttpRequest& request, HttpResponder& out) {
  // Without a '?' find() gives npos and substr() keeps the whole target; "/api/tags?x=1" becomes
  // "/api/tags".
  std::string path = request.target.substr(0, request.target.find('?'));
  ScriptedReply reply;
  {
    // The request is logged before any reply byte goes out, so a client that has its answer will
    // find the request in requests(). The reply is copied so that sending and pausing happen
    // without the lock.
    std::lock_guard lock(mutex_);
    requests_.push_back({request.method, path, request.header("content-type"), request.body});
    auto it = scripts_.find(path);
    reply = it != scripts_.end() ? it->second : default_reply(path, request.body);
  }
  // With no pauses the pieces are joined into one body with a Content-Length; this is also how the
  // canned streaming chat reply goes out.
  if (reply.gap.count() == 0 && reply.stall.count() == 0) {
    std::string whole;
    for (const auto& p : reply.pieces) whole += p;
    out.reply(reply.status, reply.content_type, whole);
    return;
  }
  // Streamed: each piece its own chunk and its own TCP write.
  if (!out.head(reply.status, reply.content_type, std::nullopt)) return;
  for (size_t i = 0; i < reply.pieces.size(); ++i) {
    // The gap falls between pieces, not before the first. When hold() reports a stop or a lost
    // client, the body is left without its closing chunk.
    if (i > 0 && reply.gap.count() > 0 && !out.hold(reply.gap)) return;
    if (!out.chunk(reply.pieces[i])) return;
  }
  // The stall comes before the closing chunk, so the client sees a body that has not ended yet.
  if (reply.stall.count() > 0 && !out.hold(reply.stall)) return;
  out.finish_chunks();
}

FakeOllamaProgram::FakeOllamaProgram(const std::string& version_text, int version_exit, FakeServe serve,
                                     std::chrono::milliseconds serve_delay) {
  // mkdtemp() replaces the six X characters in place, so it needs a writable string, which then
  // holds the real folder name.
  std::string pattern = (fs::temp_directory_path() / "tavorin-fake-ollama-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  fs::create_directories(root_ / "bin");
  std::string record = (root_ / "serve-record.txt").string();
  // With exec the sleep takes over the shell's process, so a signal sent to the started pid
  // reaches it directly.
  std::string then = "exec sleep 300";
#ifdef TAVORIN_FAKE_OLLAMA_SERVE_BIN
  if (serve == FakeServe::kAnswer)
    then = std::string("exec '") + TAVORIN_FAKE_OLLAMA_SERVE_BIN + "' " + std::to_string(serve_delay.count());
#else
  (void)serve_delay;
  if (serve == FakeServe::kAnswer) throw std::runtime_error("this binary has no fake ollama server");
#endif
  if (serve == FakeServe::kExit) then = "exit 1";
  // The record is written under a .tmp name and then renamed, so a reader finds either no record
  // or a whole one. The version text sits between single quotes in the script and must not contain
  // one itself. Arguments other than the two known ones end with code 2.
  std::ofstream script(program());
  // Values are quoted by the writer of this file alone; the test controls them.
  script << "#!/bin/sh\n"
         << "case \"$1\" in\n"
         << "  --version) printf '%s\\n' '" << version_text << "'; exit " << version_exit << ";;\n"
         << "  serve) { printf 'argv:'; for a in \"$@\"; do printf ' %s' \"$a\"; done; printf '\\n'; env; } > '"
         << record << ".tmp'; mv '" << record << ".tmp' '" << record << "'; " << then << ";;\n"
         << "esac\n"
         << "exit 2\n";
  script.close();
  // Replaces the whole mode, giving 0750; without the execute bits the script could not be started
  // by name.
  fs::permissions(program(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

FakeOllamaProgram::~FakeOllamaProgram() {
  std::error_code ec;
  fs::remove_all(root_, ec);
}

// Polls every 10 ms. The file's existence is enough to read it, since the script renames it into
// place when complete. A limit of zero returns nullopt without looking.
std::optional<std::string> FakeOllamaProgram::wait_for_serve_record(std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  fs::path record = root_ / "serve-record.txt";
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(record);
    if (in) {
      std::stringstream ss;
      ss << in.rdbuf();
      return ss.str();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

// Call this before a second `serve`, or the wait returns the earlier record at once. A record that
// does not exist is no error.
void FakeOllamaProgram::clear_serve_record() {
  std::error_code ec;
  fs::remove(root_ / "serve-record.txt", ec);
}

ScopedEnv::ScopedEnv(const std::string& name, const std::optional<std::string>& value) : name_(name) {
  // The old value is copied because setenv() may invalidate the pointer from getenv(). An unset
  // variable stays nullopt, so the destructor unsets it again instead of leaving it empty.
  if (const char* old = std::getenv(name.c_str())) previous_ = old;
  if (value)
    setenv(name.c_str(), value->c_str(), 1);
  else
    unsetenv(name.c_str());
}

ScopedEnv::~ScopedEnv() {
  if (previous_)
    setenv(name_.c_str(), previous_->c_str(), 1);
  else
    unsetenv(name_.c_str());
}

FixedOllamaPortLock::FixedOllamaPortLock() {
  // An flock() lock belongs to the open file, so a child that inherited the descriptor could keep
  // the lock after this process died; O_CLOEXEC prevents that.
  fd_ = open("/tmp/tavorin-test-ollama-port-11434.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  // Waits without a time limit until the current holder lets go.
  if (fd_ >= 0) flock(fd_, LOCK_EX);
}

FixedOllamaPortLock::~FixedOllamaPortLock() {
  if (fd_ >= 0) {
    flock(fd_, LOCK_UN);
    close(fd_);
  }
}

}  // namespace tavorin::testing::fakes
