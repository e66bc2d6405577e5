// The web process module of the bridge. It gives the app's top-level page one
// function, send(text, parts, done), which carries a call to the window as a user
// message: the JSON text, and the page's byte values and long strings as sealed
// memory files that the window reads as they are. The reply comes back the same
// way and `done` is called with (ok, text, paths, parts), the parts as new
// strings and Uint8Arrays.
//
// Only the top-level frame of a page on the app origin gets the function, and
// only top-level frames keep the media devices; the window still checks the
// bridge key and the view's origin on every call.
//
// It also keeps the web process near what it needs: see web_process_memory.h.
//
// JavaScriptCore keeps array buffers in its own guarded memory, so a reply's
// bytes are read into a buffer it allocated; a file is never mapped into a
// page's memory (a text part is only mapped here while it is decoded).
#include <dlfcn.h>
#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "shell/bridge_wire.h"
#include "shell/ipc_parts.h"
#include "shell/web_process_memory.h"

namespace {

namespace wire = tavorin::shell::wire;
namespace part_reads = tavorin::shell::part_reads;

WebKitWebExtension* the_extension = nullptr;
std::string app_origin_prefix;  // "app://localhost/"
guint64 app_page_id = 0;        // the page on the app origin, once it has one
bool app_page_known = false;

// A sealed memory file holding `size` bytes at `data`, or -1.
int memory_file_with(const void* data, size_t size) {
  int fd = memfd_create("tavorin-ipc", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, static_cast<const char*>(data) + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return -1;
    }
    done += static_cast<size_t>(n);
  }
  fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
  return fd;
}

struct Mapping {
  void* data;
  size_t size;
};

// A string made from a text part. The window seals its memory files against
// shrinking, so such a file is mapped and decoded where it lies; any other is
// read into a buffer first.
JSCValue* string_from_part(JSCContext* context, int fd, size_t size) {
  if (!part_reads::holds_at_least(fd, size)) return nullptr;
  if (size > 0 && (fcntl(fd, F_GET_SEALS) & F_SEAL_SHRINK) != 0) {
    void* data = mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
    if (data != MAP_FAILED) {
      g_autoptr(GBytes) held = g_bytes_new_with_free_func(
          data, size,
          [](gpointer mapping) {
            auto* m = static_cast<Mapping*>(mapping);
            munmap(m->data, m->size);
            delete m;
          },
          new Mapping{data, size});
      return jsc_value_new_string_from_bytes(context, held);
    }
  }
  g_autofree char* bytes = static_cast<char*>(g_try_malloc(size + 1));
  if (!bytes || !part_reads::read_exactly(fd, bytes, size)) return nullptr;
  g_autoptr(GBytes) held = g_bytes_new_take(g_steal_pointer(&bytes), size);
  return jsc_value_new_string_from_bytes(context, held);
}

void call_done(JSCValue* done, bool ok, JSCValue* text, const char* paths, JSCValue* parts) {
  g_autoptr(JSCValue) result = jsc_value_function_call(done, G_TYPE_BOOLEAN, ok, JSC_TYPE_VALUE, text, G_TYPE_STRING,
                                                       paths, JSC_TYPE_VALUE, parts, G_TYPE_NONE);
}

void fail_call(JSCValue* done, const char* sentence) {
  JSCContext* context = jsc_value_get_context(done);
  g_autoptr(JSCValue) text = jsc_value_new_string(context, sentence);
  g_autoptr(JSCValue) parts = jsc_value_new_array(context, G_TYPE_NONE);
  call_done(done, false, text, "", parts);
}

// The reply's parts as Uint8Arrays, the text (from the first part when the
// message left it out) and the call of `done`.
void deliver_reply(JSCValue* done, WebKitUserMessage* reply) {
  JSCContext* context = jsc_value_get_context(done);
  GVariant* params = webkit_user_message_get_parameters(reply);
  if (!params || !g_variant_is_of_type(params, G_VARIANT_TYPE(wire::kReplyType)))
    return fail_call(done, "Malformed IPC reply.");
  gboolean ok = FALSE;
  g_autoptr(GVariant) maybe_text = nullptr;
  const char* paths = nullptr;
  guint32 texts = 0;
  g_autoptr(GVariant) sizes = nullptr;
  g_variant_get(params, "(b@ms&su@at)", &ok, &maybe_text, &paths, &texts, &sizes);
  GUnixFDList* fds = webkit_user_message_get_fd_list(reply);
  gsize count = g_variant_n_children(sizes);
  int fd_count = fds ? g_unix_fd_list_get_length(fds) : 0;
  g_autoptr(GVariant) inline_text = g_variant_get_maybe(maybe_text);
  g_autoptr(JSCValue) text = nullptr;
  g_autoptr(JSCValue) parts = jsc_value_new_array(context, G_TYPE_NONE);
  guint next_part = 0;
  bool intact = static_cast<gsize>(fd_count) == count && (inline_text || count > 0);
  for (gsize i = 0; intact && i < count; ++i) {
    guint64 size = 0;
    g_variant_get_child(sizes, i, "t", &size);
    int fd = g_unix_fd_list_get(fds, static_cast<gint>(i), nullptr);
    if (fd < 0) {
      intact = false;
      break;
    }
    bool is_text = i == 0 && !inline_text;
    if (is_text || next_part < texts) {
      g_autoptr(JSCValue) string = string_from_part(context, fd, size);
      intact = string != nullptr;
      if (intact && is_text)
        text = g_steal_pointer(&string);
      else if (intact)
        jsc_value_object_set_property_at_index(parts, next_part++, string);
    } else {
      g_autoptr(JSCValue) array = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, size);
      gsize length = 0;
      void* into = size ? jsc_value_typed_array_get_data(array, &length) : nullptr;
      if (into) part_reads::prefault(into, size);
      intact = size == 0 || (into && part_reads::holds_at_least(fd, size) && part_reads::read_exactly(fd, into, size));
      if (intact) jsc_value_object_set_property_at_index(parts, next_part++, array);
    }
    close(fd);
  }
  if (inline_text) text = jsc_value_new_string(context, g_variant_get_string(inline_text, nullptr));
  if (intact && text)
    call_done(done, ok, text, paths, parts);
  else
    fail_call(done, "Malformed IPC reply.");
}

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  // The call's own reference to `done`, taken when it was sent.
  g_autoptr(JSCValue) done = static_cast<JSCValue*>(data);
  g_autoptr(GError) error = nullptr;
  g_autoptr(WebKitUserMessage) reply =
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, &error);
  if (reply) {
    deliver_reply(done, reply);
  } else {
    std::string sentence = std::string("IPC call failed: ") + (error ? error->message : "no reply");
    fail_call(done, sentence.c_str());
  }
}

// send(text, parts, done) on the page. Misuse throws; every accepted call ends
// in exactly one call of `done`.
void send_call(GPtrArray* args, gpointer page_id_data) {
  guint64 page_id = GPOINTER_TO_SIZE(page_id_data);
  JSCContext* context = jsc_context_get_current();
  if (args->len != 3 || !jsc_value_is_string(static_cast<JSCValue*>(args->pdata[0])) ||
      !jsc_value_is_array(static_cast<JSCValue*>(args->pdata[1])) ||
      !jsc_value_is_function(static_cast<JSCValue*>(args->pdata[2]))) {
    jsc_context_throw(context, "send(text, parts, done) expects a string, an array and a function");
    return;
  }
  JSCValue* text_value = static_cast<JSCValue*>(args->pdata[0]);
  JSCValue* part_values = static_cast<JSCValue*>(args->pdata[1]);
  JSCValue* done = static_cast<JSCValue*>(args->pdata[2]);
  WebKitWebPage* page = the_extension ? webkit_web_extension_get_page(the_extension, page_id) : nullptr;
  if (!page) return fail_call(done, "IPC call failed: the page is gone");

  g_autoptr(GUnixFDList) fds = g_unix_fd_list_new();
  g_auto(GVariantBuilder) sizes = G_VARIANT_BUILDER_INIT(G_VARIANT_TYPE("at"));
  auto add_part = [&](const void* data, size_t size) {
    int fd = memory_file_with(data, size);
    if (fd < 0) return false;
    bool added = g_unix_fd_list_append(fds, fd, nullptr) >= 0;
    close(fd);
    g_variant_builder_add(&sizes, "t", static_cast<guint64>(size));
    return added;
  };
  bool ok = true;
  g_autofree char* text = jsc_value_to_string(text_value);
  size_t text_length = text ? std::strlen(text) : 0;
  bool text_inline = text_length < wire::kTextPartThreshold;
  if (!text_inline) ok = add_part(text, text_length);
  g_autoptr(JSCValue) length_value = jsc_value_object_get_property(part_values, "length");
  int count = jsc_value_to_int32(length_value);
  for (int i = 0; ok && i < count; ++i) {
    g_autoptr(JSCValue) part = jsc_value_object_get_property_at_index(part_values, static_cast<guint>(i));
    if (jsc_value_is_typed_array(part) && jsc_value_typed_array_get_type(part) == JSC_TYPED_ARRAY_UINT8) {
      gsize length = 0;
      const void* data = jsc_value_typed_array_get_data(part, &length);
      ok = add_part(data, jsc_value_typed_array_get_size(part));
    } else if (jsc_value_is_string(part)) {
      // As bytes: a string may hold U+0000, which a C string would end at.
      g_autoptr(GBytes) utf8 = jsc_value_to_string_as_bytes(part);
      gsize length = 0;
      const void* data = utf8 ? g_bytes_get_data(utf8, &length) : nullptr;
      ok = utf8 && add_part(data, length);
    } else {
      ok = false;
    }
  }
  if (!ok) return fail_call(done, "IPC call failed: its bytes could not be passed on");
  GVariant* maybe_text =
      g_variant_new_maybe(G_VARIANT_TYPE_STRING, text_inline ? g_variant_new_string(text ? text : "") : nullptr);
  GVariant* params = g_variant_new("(@ms@at)", maybe_text, g_variant_builder_end(&sizes));
  // The new message is floating; sending it takes it over.
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(wire::kCallMessage, params, fds);
  webkit_web_page_send_message_to_view(page, message, nullptr, on_reply, g_object_ref(done));
}

// Frames below the top-level page get no media devices: the window grants the
// microphone to the app's own page alone, and its permission requests do not
// say which frame asked.
constexpr const char* kNoMediaDevicesScript =
    "Object.defineProperty(Navigator.prototype, 'mediaDevices', { get: () => undefined, configurable: false });";

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) {
    g_autoptr(JSCContext) context = webkit_frame_get_js_context_for_script_world(frame, world);
    g_autoptr(JSCValue) ignored = jsc_context_evaluate(context, kNoMediaDevicesScript, -1);
    return;
  }
  const char* uri = webkit_frame_get_uri(frame);
  if (!uri || std::strncmp(uri, app_origin_prefix.c_str(), app_origin_prefix.size()) != 0) return;
  g_autoptr(JSCContext) context = webkit_frame_get_js_context_for_script_world(frame, world);
  g_autoptr(JSCValue) send =
      jsc_value_new_function_variadic(context, wire::kSendFunction, G_CALLBACK(send_call),
                                      GSIZE_TO_POINTER(webkit_web_page_get_id(page)), nullptr, G_TYPE_NONE);
  g_autoptr(JSCValue) global = jsc_context_get_global_object(context);
  app_page_id = webkit_web_page_get_id(page);
  app_page_known = true;
  // Configurable, so the bridge script can take it off the window object.
  jsc_value_object_define_property_data(global, wire::kSendFunction, JSC_VALUE_PROPERTY_CONFIGURABLE, send);
}

// This process's private anonymous memory, in KiB (0 when it cannot be read).
std::size_t own_anonymous_kb() {
  std::ifstream rollup("/proc/self/smaps_rollup");
  std::string key;
  std::size_t kb = 0;
  while (rollup >> key) {
    if (key == "Anonymous:") return (rollup >> kb) ? kb : 0;
    rollup.ignore(4096, '\n');
  }
  return 0;
}

// The engine's synchronous full collection and the allocator's release of its
// free pages. Both are exported by JavaScriptCore without a public header, so
// they are looked up once; without them the check does nothing.
using CollectNow = void (*)(const void* context);
using ReleaseFreeMemory = void (*)();
CollectNow collect_now = nullptr;
ReleaseFreeMemory release_free_memory = nullptr;

// WebKit's own relief for critical memory pressure (WTF::MemoryPressureHandler::
// releaseMemory(Critical::Yes, Synchronous::Yes)), which the web process only
// runs near a third of the machine's memory. Besides the caches, it throws away
// the engine's compiled code: the optimised code of the front end's hot
// functions, with its profiles, is most of what a day's navigation adds (about
// 35 MB of a web process of 125 MB after a few hundred page changes, where a
// full collection alone gives back nothing of it), and it stays as long as the
// functions live, which is for good. Code that is still hot is compiled again.
using PressureHandler = void* (*)();
using ReleaseMemory = void (*)(void* handler, bool critical, bool synchronous);
PressureHandler pressure_handler = nullptr;
ReleaseMemory release_memory = nullptr;

// The CPU time this thread has used, in milliseconds; the checks run on the
// page's main thread.
std::uint64_t own_thread_cpu_ms() {
  timespec used{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used) != 0) return 0;
  return static_cast<std::uint64_t>(used.tv_sec) * 1000 + static_cast<std::uint64_t>(used.tv_nsec) / 1000000;
}

std::uint64_t cpu_at_last_check = 0;

gboolean check_memory(gpointer) {
  static tavorin::shell::MemoryWatch watch;
  const std::uint64_t cpu = own_thread_cpu_ms();
  const std::uint64_t busy_ms = cpu - std::min(cpu, cpu_at_last_check);
  cpu_at_last_check = cpu;
  const std::size_t kb = own_anonymous_kb();
  if (!app_page_known || kb == 0 || !watch.should_collect(kb, busy_ms)) return G_SOURCE_CONTINUE;
  WebKitWebPage* page = webkit_web_extension_get_page(the_extension, app_page_id);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  WebKitFrame* frame = page ? webkit_web_page_get_main_frame(page) : nullptr;
  const void* context = frame ? webkit_frame_get_javascript_global_context(frame) : nullptr;
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (!context) return G_SOURCE_CONTINUE;
  // It collects in full itself once the code is gone, and releases the
  // allocator's free pages.
  if (pressure_handler && release_memory)
    release_memory(pressure_handler(), true, true);
  else
    collect_now(context);
  if (release_free_memory) release_free_memory();
  malloc_trim(0);
  watch.collected(own_anonymous_kb());
  // The relief's own work is not the page's.
  cpu_at_last_check = own_thread_cpu_ms();
  return G_SOURCE_CONTINUE;
}

void start_memory_checks() {
  collect_now = reinterpret_cast<CollectNow>(dlsym(RTLD_DEFAULT, "JSSynchronousGarbageCollectForDebugging"));
  release_free_memory =
      reinterpret_cast<ReleaseFreeMemory>(dlsym(RTLD_DEFAULT, "_ZN3WTF27releaseFastMallocFreeMemoryEv"));
  pressure_handler =
      reinterpret_cast<PressureHandler>(dlsym(RTLD_DEFAULT, "_ZN3WTF21MemoryPressureHandler9singletonEv"));
  release_memory = reinterpret_cast<ReleaseMemory>(
      dlsym(RTLD_DEFAULT, "_ZN3WTF21MemoryPressureHandler13releaseMemoryENS_8CriticalENS_11SynchronousE"));
  cpu_at_last_check = own_thread_cpu_ms();
  if (collect_now) g_timeout_add_seconds(tavorin::shell::kMemoryCheckIntervalSeconds, check_memory, nullptr);
}

}  // namespace

// The window passes the app origin ("app://localhost") as the module's data.
extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant* data) {
  auto* origin = const_cast<GVariant*>(data);
  if (!origin || !g_variant_is_of_type(origin, G_VARIANT_TYPE_STRING)) return;
  the_extension = extension;
  app_origin_prefix = std::string(g_variant_get_string(origin, nullptr)) + "/";
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
  start_memory_checks();
}
