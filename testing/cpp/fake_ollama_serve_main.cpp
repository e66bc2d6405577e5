// The server half of the fake `ollama` program: listens where OLLAMA_HOST says
// ("host:port") after an optional delay in milliseconds (argv[1]), as a real
// server that takes a while to start, and answers /api/tags with one model
// until it is ended by a signal. Exits 1 when the address cannot be bound, as
// the real server does.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "testing/cpp/loopback_http_server.h"

using tavorin::testing::fakes::HttpRequest;
using tavorin::testing::fakes::HttpResponder;
using tavorin::testing::fakes::LoopbackHttpServer;

int main(int argc, char** argv) {
  const char* value = std::getenv("OLLAMA_HOST");
  std::string address = value ? value : "127.0.0.1:11434";
  auto colon = address.rfind(':');
  std::string host = address.substr(0, colon);
  int port = colon == std::string::npos ? 11434 : std::atoi(address.c_str() + colon + 1);
  if (host.size() > 1 && host.front() == '[') host = host.substr(1, host.size() - 2);
  if (argc > 1) std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[1])));
  LoopbackHttpServer server(host, port, [](const HttpRequest& request, HttpResponder& out) {
    if (request.target == "/api/tags")
      out.reply(200, "application/json",
                R"({"models":[{"name":"fake:1b","size":1,"modified_at":"2026-01-01T00:00:00Z"}]})");
    else
      out.reply(404, "application/json", R"({"error":"not found"})");
  });
  if (server.port() <= 0) return 1;
  while (true) ::pause();
}
