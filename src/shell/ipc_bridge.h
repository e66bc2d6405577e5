// The IPC bridge between the page and the native core.
//
// An injected script (top frame, app origin only, at document start) defines a
// frozen `window.__TAVORIN_IPC__` with invoke, listen, channel and deliver. It
// closes over a per-launch key of 32 random bytes, so no other frame or page can
// call a command. Each call travels as JSON text through a reply-capable script
// message; the native side checks the key in constant time and that the view is
// on the app origin, then routes "plugin:…" operations through the shell's grant
// and everything else through the dispatcher. Every accepted call is answered
// exactly once.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "common/app.h"
#include "shell/window_host.h"

namespace tavorin::shell {

class IpcBridge {
 public:
  IpcBridge(App& app, WindowHost& host);

  // Adds the bridge script and the message handler to `manager`.
  void install(WebKitUserContentManager* manager);

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  void handle(JSCValue* value, WebKitScriptMessageReply* reply);
  bool sender_is_trusted(const std::string& key) const;

  App& app_;
  WindowHost& host_;
  std::string key_;
};

// The page-side bridge script for a given key (exposed for tests).
std::string bridge_script(const std::string& key);

}  // namespace tavorin::shell
