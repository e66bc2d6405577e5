// Loopback stand-ins for the local Ollama server and the `ollama` program.
//
// FakeOllamaServer answers /api/tags, /api/chat (streamed or one-shot) and
// /api/embed, records every request, and plays scripted faults: pieces written
// separately with pauses (a UTF-8 character split across writes, CR LF, an
// unterminated last line), any status, and stalls. FakeOllamaProgram writes an
// `ollama` script that answers "--version" and records the arguments and
// environment of `serve`.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/cpp/loopback_http_server.h"

namespace tavorin::testing::fakes {

struct RecordedRequest {
  std::string method;
  std::string path;
  std::optional<std::string> content_type;
  std::string body;
};

// One scripted reply: the status, and the body as pieces written one at a time
// with `gap` between them; `stall` holds the connection open after the pieces.
struct ScriptedReply {
  int status = 200;
  std::string content_type = "application/json";
  std::vector<std::string> pieces;
  std::chrono::milliseconds gap{0};
  std::chrono::milliseconds stall{0};
};

class FakeOllamaServer {
 public:
  // host "127.0.0.1" or "::1"; port 0 lets the system choose.
  explicit FakeOllamaServer(const std::string& host = "127.0.0.1", int port = 0);
  ~FakeOllamaServer();

  bool listening() const { return port_ > 0; }
  int port() const { return port_; }
  // "http://127.0.0.1:<port>" (or the bracketed IPv6 form).
  std::string base_url() const;

  // Replaces the reply of one path (e.g. "/api/chat").
  void script(const std::string& path, ScriptedReply reply);
  std::vector<RecordedRequest> requests();

 private:
  void serve(const HttpRequest& request, HttpResponder& out);
  std::string host_;
  std::mutex mutex_;
  std::map<std::string, ScriptedReply> scripts_;
  std::vector<RecordedRequest> requests_;
  std::unique_ptr<LoopbackHttpServer> server_;  // last: stops before the state above goes
  int port_ = 0;
};

// What the fake program's `serve` does after writing its record.
enum class FakeServe {
  kSleep,   // stays running without listening
  kAnswer,  // listens on OLLAMA_HOST after `serve_delay` and answers /api/tags
  kExit,    // ends at once with code 1, as a server that cannot start
};

// A temporary folder with bin/ollama (a shell script) in it.
class FakeOllamaProgram {
 public:
  // `version_text` is what "--version" prints.
  explicit FakeOllamaProgram(const std::string& version_text = "ollama version 0.0.0-test", int version_exit = 0,
                             FakeServe serve = FakeServe::kSleep,
                             std::chrono::milliseconds serve_delay = std::chrono::milliseconds(0));
  ~FakeOllamaProgram();

  std::filesystem::path bin_dir() const { return root_ / "bin"; }
  std::filesystem::path program() const { return root_ / "bin" / "ollama"; }
  // The record of the last `serve`, once it has been written: "argv: serve"
  // then one NAME=value line per environment variable.
  std::optional<std::string> wait_for_serve_record(std::chrono::milliseconds limit = std::chrono::seconds(5));
  void clear_serve_record();

 private:
  std::filesystem::path root_;
};

// Sets an environment variable for the life of the object, then restores it.
class ScopedEnv {
 public:
  ScopedEnv(const std::string& name, const std::optional<std::string>& value);
  ~ScopedEnv();

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// Holds an exclusive lock shared by every test process that binds Ollama's
// fixed port 11434, so such tests run one at a time even under `ctest -j`.
class FixedOllamaPortLock {
 public:
  FixedOllamaPortLock();
  ~FixedOllamaPortLock();

 private:
  int fd_ = -1;
};

}  // namespace tavorin::testing::fakes
