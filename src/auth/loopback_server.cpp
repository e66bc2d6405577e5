/*
 * Runs a small HTTP server on the loopback address, which turns a browser's request into a sign-in
 * outcome and answers it with a result page. start builds the object, installs the handler, binds
 * a port and then runs the accept loop on its own thread. The handler parses the query, checks the
 * state, passes the outcome to the sink and renders the page. Requests may run on several threads,
 * so the sink is guarded by a mutex; the destructor ends the loop before the members go away.
 */
#include "auth/loopback_server.h"

#include <httplib.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "auth/pkce.h"

namespace tavorin::auth {
namespace {

// ACCENT and HOVER are placeholders that render_callback_page fills in by plain text search, so
// neither word may appear here for another purpose. The search is case-sensitive and leaves
// ":hover" alone.
constexpr const char* kPageStyle =
    "*{box-sizing:border-box}"
    "body{margin:0;min-height:100vh;display:grid;place-items:center;padding:1.5rem;font-family:system-ui,"
    "-apple-system,BlinkMacSystemFont,\"Segoe UI\",sans-serif;background:#eff2f6;color:#1f2328;"
    "-webkit-font-smoothing:antialiased}"
    ".card{display:flex;flex-direction:column;align-items:center;width:min(100%,22rem);padding:2rem 1.75rem "
    "1.75rem;border-radius:1.25rem;border:1px solid #d8dee8;background:#ffffff;box-shadow:0 18px 48px "
    "rgba(17,20,24,0.08);text-align:center}"
    "h1{margin:0 0 0.65rem;font-size:1.35rem;font-weight:600;letter-spacing:-0.03em;color:#111418;line-height:1.2}"
    "p{margin:0 0 1.25rem;font-size:0.98rem;line-height:1.5;color:#616c7d}"
    ".close-btn{display:flex;align-items:center;justify-content:center;margin:0;padding:0.6rem 1.15rem;"
    "border:none;border-radius:0.65rem;background:ACCENT;color:#ffffff;font:inherit;font-size:0.92rem;"
    "font-weight:600;cursor:pointer;transition:background 0.15s ease}"
    ".close-btn:hover{background:HOVER}"
    ".close-btn:focus-visible{outline:2px solid ACCENT;outline-offset:2px}"
    ".close-hint{margin:0.65rem 0 0;font-size:0.85rem;line-height:1.4;color:#8390a3}"
    ".brand{margin-top:1.35rem;font-size:0.78rem;font-weight:600;letter-spacing:0.08em;text-transform:uppercase;"
    "color:#8390a3}";

// Browsers often refuse to close a tab that no script opened, so closing is tried again after 120
// ms and the hint is shown at 320 ms if the window is still there. The hint is found by its id,
// which the page has to keep.
constexpr const char* kCloseScript =
    "function closeTavorinWindow(){"
    "try{if(window.opener){window.opener.focus();}}catch(e){}"
    "try{window.open('','_self');window.close();}catch(e){}"
    "setTimeout(function(){if(window.closed){return;}"
    "try{window.open('','_self','');window.close();}catch(e){}"
    "try{window.location.replace('about:blank');window.close();}catch(e){}},120);"
    "setTimeout(function(){if(!window.closed){document.getElementById('close-hint').hidden=false;}},320);}";

// Takes the code and state out of the address bar and the history.
constexpr const char* kHistoryScript = "try{history.replaceState(null,'','/cb');}catch(e){}";

// The search resumes behind the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty: it would match at each position and the loop
// would not end.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// Reads the raw target, so loopback requests are decoded by the same rules as links. Missing
// fields are reported before the state is compared: "/cb?code=c" is InvalidCallback,
// "/cb?code=c&state=other" is InvalidState.
CallbackOutcome outcome_of(const httplib::Request& request, const std::string& expected_state) {
  size_t question = request.target.find('?');
  if (question == std::string::npos) return auth_error(AuthErrorKind::kInvalidCallback);
  auto callback = parse_callback_query(std::string_view(request.target).substr(question + 1));
  if (!callback) return callback;
  if (!states_match(expected_state, callback->state)) return auth_error(AuthErrorKind::kInvalidState);
  return callback;
}

}  // namespace

std::string render_callback_page(bool complete) {
  const char* title = complete ? "Sign-in complete" : "Sign-in unavailable";
  const char* message = complete ? "You can close this window." : "This callback URL is not recognized.";
  std::string style = kPageStyle;
  replace_all(style, "ACCENT", complete ? "#3f6ff6" : "#be123c");
  replace_all(style, "HOVER", complete ? "#2959e6" : "#9f1239");
  std::string page =
      "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<meta name=\"color-scheme\" content=\"light\"><title>";
  page += title;
  page += " \u00b7 Tavorin</title><style>" + style + "</style></head><body><main class=\"card\"><h1>";
  page += title;
  page += "</h1><p>";
  page += message;
  page +=
      "</p><button type=\"button\" class=\"close-btn\" onclick=\"closeTavorinWindow()\">Close Window</button>"
      "<p id=\"close-hint\" class=\"close-hint\" hidden>If this tab stays open, you can close it manually.</p>"
      "<div class=\"brand\">Tavorin</div></main><script>";
  page += kCloseScript;
  // Added on success alone, where the address holds an accepted code.
  if (complete) page += kHistoryScript;
  page += "</script></body></html>";
  return page;
}

LoopbackServer::LoopbackServer(std::string expected_state, CallbackSink deliver)
    : expected_state_(std::move(expected_state)),
      deliver_(std::move(deliver)),
      server_(std::make_unique<httplib::Server>()) {
  // A browser keeps its connection open after the page; the port closes at
  // once when the sign-in ends, but the server waits for its open connections,
  // so an idle one is let go after a second instead of the library's five.
  server_->set_keep_alive_timeout(1);
}

AuthResult<std::unique_ptr<LoopbackServer>> LoopbackServer::start(std::string expected_state, CallbackSink deliver) {
  // The constructor is private, so make_unique cannot be used. The handler and the thread keep the
  // raw pointer; it stays valid when the unique_ptr is handed on, since the object itself does not
  // move.
  std::unique_ptr<LoopbackServer> server(new LoopbackServer(std::move(expected_state), std::move(deliver)));
  LoopbackServer* self = server.get();
  // Every request meets this one handler, whatever its method, before routing.
  server->server_->set_pre_routing_handler([self](const httplib::Request& request, httplib::Response& response) {
    // An exact comparison: "/cb/", "/CB" or a request for an icon gets its 404 here and does not
    // use up the single delivery.
    if (request.path != kCallbackPath) {
      response.status = 404;
      response.set_content(render_callback_page(false), "text/html; charset=utf-8");
      return httplib::Server::HandlerResponse::Handled;
    }
    CallbackOutcome outcome = outcome_of(request, self->expected_state_);
    // Read before the outcome is moved away. The page follows this request's own outcome, so a
    // second valid callback still sees "Sign-in complete" although it is not delivered.
    bool complete = outcome.ok();
    // The sink runs before the page is sent, on the thread serving the request. It must not
    // destroy the server, whose destructor would wait for this very handler.
    self->deliver_once(std::move(outcome));
    response.status = complete ? 200 : 404;
    response.set_content(render_callback_page(complete), "text/html; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
  });
  // Cleared so that an older error is not reported as the cause; if the bind fails without setting
  // it, EADDRNOTAVAIL stands in.
  errno = 0;
  int port = server->server_->bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    return auth_error(AuthErrorKind::kMessage,
                      std::string("Could not bind loopback callback: ") + std::strerror(errno ? errno : EADDRNOTAVAIL));
  }
  server->port_ = port;
  server->listener_ = std::thread([self] {
    self->server_->listen_after_bind();
    // Lets the wait below end when the loop returns before it was seen running; without the flag,
    // start would hang.
    self->listen_returned_ = true;
  });
  // Stopping a server that has not begun its loop is a no-op that would leave
  // the loop running for ever, so the server is handed out only once it runs.
  while (!server->server_->is_running() && !server->listen_returned_)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return server;
}

LoopbackServer::~LoopbackServer() {
  // Stop first: a join on a running loop would not return. After a failed bind there is no thread,
  // hence the joinable check.
  server_->stop();
  if (listener_.joinable()) listener_.join();
}

std::string LoopbackServer::redirect_uri() const { return "http://127.0.0.1:" + std::to_string(port_) + kCallbackPath; }

void LoopbackServer::deliver_once(CallbackOutcome outcome) {
  CallbackSink deliver;
  {
    // The swap leaves deliver_ empty, so later callers find nothing to call. The sink itself is
    // called after the lock is released, so other requests do not wait on it.
    std::lock_guard lock(deliver_mutex_);
    deliver.swap(deliver_);
  }
  if (deliver) deliver(std::move(outcome));
}

}  // namespace tavorin::auth
