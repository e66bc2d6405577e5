// The IPC bridge between the page and the native core.
//
// An injected script (top frame, app origin only, at document start) defines a
// frozen `window.__TAVORIN_IPC__` with invoke, listen, channel and deliver. It
// closes over a per-launch key of 32 random bytes, so no other frame or page can
// call a command. Each call travels as a user message of the bridge's web process
// module (page_extension/, form in bridge_wire.h): the JSON text, with the page's
// typed arrays and long texts passed beside it as memory files, so bytes never
// become JSON number text. The native side checks the key in constant time and
// that the view is on the app origin, then routes "plugin:…" operations through
// the shell's grant and everything else through the dispatcher. Every accepted
// call is answered exactly once; byte values of a reply go back the same way and
// reach the page as Uint8Arrays.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "common/app.h"
#include "shell/window_host.h"

namespace tavorin::shell {

class IpcBridge {
 public:
  IpcBridge(App& app, WindowHost& host);

  // Adds the bridge script to `manager` and takes the calls `view` receives.
  void install(WebKitUserContentManager* manager, WebKitWebView* view);

 private:
  static gboolean on_message(WebKitWebView*, WebKitUserMessage* message, gpointer self);
  void handle(WebKitUserMessage* message);
  bool sender_is_trusted(const std::string& key) const;

  App& app_;
  WindowHost& host_;
  std::string key_;
};

// The page-side bridge script for a given key (exposed for tests).
std::string bridge_script(const std::string& key);

}  // namespace tavorin::shell
