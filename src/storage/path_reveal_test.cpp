/*
 * Tests reveal_path first with a fake backend that records the URIs it is given, then with the
 * real D-Bus call against a message bus started for the test. On that bus a small file manager
 * runs in its own thread and stores the URIs it receives. The folder handler is a fake throughout,
 * so running the tests opens no window on the desktop.
 */
#include "storage/path_reveal.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/child_process.h"
#include "storage/storage_test_support.h"

namespace tavorin::storage {
namespace {

using namespace test;

// Records what each way of revealing was asked; `show_ok` decides whether a
// file manager "answered" the D-Bus call.
struct FakeBackend {
  bool show_ok = true;
  std::string open_error;
  std::vector<std::string> shown, opened;
  // The lambdas keep a pointer to this object, so it must outlive the backend it hands out.
  RevealBackend backend() {
    return RevealBackend{[this](const std::string& uri) -> Status {
                           shown.push_back(uri);
                           return show_ok ? ok_status() : fail("no file manager");
                         },
                         [this](const std::string& uri) -> Status {
                           opened.push_back(uri);
                           return open_error.empty() ? ok_status() : fail(open_error);
                         }};
  }
};

class Reveal : public StorageFixture {};

// The path check comes before both attempts, so neither list gets an entry.
TEST_F(Reveal, MissingPathIsRefusedBeforeAnythingStarts) {
  FakeBackend fake;
  std::string missing = (root.path() / "not here").string();
  auto r = reveal_path(missing, fake.backend());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Path does not exist: " + missing);
  EXPECT_TRUE(fake.shown.empty() && fake.opened.empty());
}

// A path with blanks, quotes and a comma arrives as one encoded URI; when no file
// manager answers, the folder that holds the file is opened, never the file.
TEST_F(Reveal, ShowsTheItemElseOpensItsFolder) {
  fs::path item = root.path() / "my data, \"quoted\"/tavorin files.db";
  write_text(item, "x");
  // A blank becomes %20 and a quote %22, while the comma stays as it is: "my data," turns into
  // "my%20data,".
  std::string item_uri = "file://" + root.path().string() + "/my%20data,%20%22quoted%22/tavorin%20files.db";
  std::string folder_uri = "file://" + root.path().string() + "/my%20data,%20%22quoted%22";

  FakeBackend manager;
  ASSERT_TRUE(reveal_path(item.string(), manager.backend()));
  EXPECT_EQ(manager.shown, std::vector<std::string>{item_uri});
  EXPECT_TRUE(manager.opened.empty());

  FakeBackend none;
  // The same item now goes the second way, and the URI opened is the folder's, without the file
  // name.
  none.show_ok = false;
  ASSERT_TRUE(reveal_path(item.string(), none.backend()));
  EXPECT_EQ(none.opened, std::vector<std::string>{folder_uri});

  FakeBackend broken;
  broken.show_ok = false;
  broken.open_error = "no handler for folders";
  auto r = reveal_path(item.string(), broken.backend());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Could not reveal path in Explorer: no handler for folders");
}

// A private message bus, and on it (optionally) a file manager that records the
// ShowItems calls it receives.
class PrivateBus {
 public:
  // Starts the daemon and reads the address it prints on its standard output, waiting until that
  // line arrives. If either step fails, address_ stays empty, which the test checks for.
  PrivateBus() {
    GError* error = nullptr;
    daemon_ = g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error, "dbus-daemon", "--session", "--nofork",
                               "--print-address=1", nullptr);
    if (!daemon_) {
      g_clear_error(&error);
      return;
    }
    GDataInputStream* out = g_data_input_stream_new(g_subprocess_get_stdout_pipe(daemon_));
    gchar* line = g_data_input_stream_read_line(out, nullptr, nullptr, nullptr);
    if (line) address_ = line;
    g_free(line);
    g_object_unref(out);
  }
  // The order matters: the loop is stopped and the thread joined while the daemon still runs, so
  // the service can close its connection before the bus goes away. Without start_file_manager
  // there is no loop or thread, and only the daemon is ended.
  ~PrivateBus() {
    if (loop_) g_main_loop_quit(loop_);
    if (service_.joinable()) service_.join();
    if (daemon_) {
      g_subprocess_force_exit(daemon_);
      g_subprocess_wait(daemon_, nullptr, nullptr);
      g_object_unref(daemon_);
    }
  }
  const std::string& address() const { return address_; }

  // Returns only after the service thread has asked for its name and set the flag, so a ShowItems
  // call made afterwards finds it. The wait releases the mutex, which lets the thread set the
  // flag.
  void start_file_manager() {
    std::unique_lock lock(mutex_);
    service_ = std::thread([this] { serve(); });
    ready_.wait(lock, [this] { return ready_flag_; });
  }
  std::vector<std::string> shown() {
    std::lock_guard lock(mutex_);
    return shown_;
  }

 private:
  void serve() {
    GMainContext* context = g_main_context_new();
    // Incoming calls are dispatched in the context that was the thread's default when the object
    // was registered. Without this push they would go to the main context, which nobody runs while
    // the test thread blocks in its own call.
    g_main_context_push_thread_default(context);
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
        "<arg type='as' name='URIs' direction='in'/><arg type='s' name='StartupId' direction='in'/>"
        "</method></interface></node>",
        nullptr);
    static const GDBusInterfaceVTable vtable = {
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
           GDBusMethodInvocation* invocation, gpointer self) {
          auto* bus = static_cast<PrivateBus*>(self);
          GVariantIter* uris = nullptr;
          const gchar* startup = nullptr;
          // The iterator is allocated here and must be freed below; the "&s" strings are borrowed
          // from params.
          g_variant_get(params, "(as&s)", &uris, &startup);
          const gchar* uri = nullptr;
          std::lock_guard lock(bus->mutex_);
          while (g_variant_iter_loop(uris, "&s", &uri)) bus->shown_.push_back(uri);
          g_variant_iter_free(uris);
          // The URIs are stored before the reply goes out, so they are there once the caller's
          // ShowItems returns. The null value stands for an empty result.
          g_dbus_method_invocation_return_value(invocation, nullptr);
        },
        nullptr,
        nullptr,
        {}};
    g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1", node->interfaces[0], &vtable, this, nullptr,
                                      nullptr);
    // The name is requested only after the object is registered, so a caller that can reach the
    // name also finds the object.
    GVariant* owned =
        g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 0u), nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (owned) g_variant_unref(owned);
    loop_ = g_main_loop_new(context, FALSE);
    {
      // The flag changes under the mutex; otherwise the notification could fall between the
      // waiter's check and its sleep and be lost.
      std::lock_guard lock(mutex_);
      ready_flag_ = true;
    }
    ready_.notify_all();
    // Stays here until the destructor quits the loop; the lines below then undo the set-up in this
    // same thread.
    g_main_loop_run(loop_);
    g_main_loop_unref(loop_);
    g_dbus_node_info_unref(node);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  GSubprocess* daemon_ = nullptr;
  std::string address_;
  std::thread service_;
  GMainLoop* loop_ = nullptr;
  std::mutex mutex_;
  std::condition_variable ready_;
  bool ready_flag_ = false;
  std::vector<std::string> shown_;
};

// Runs the same reveal twice on one bus, before and after a file manager appears there, so that
// the only difference is whether ShowItems gets an answer.
TEST_F(Reveal, FileManagerReceivesShowItemsOverDBus) {
  if (!find_program("dbus-daemon")) GTEST_SKIP() << "dbus-daemon is not installed";
  PrivateBus bus;
  ASSERT_FALSE(bus.address().empty());
  write_text(root.path() / "a b/tavorin.db", "x");

  // No file manager on the bus: the D-Bus way fails, so the folder is opened.
  FakeBackend fallback;
  // Pairs the real ShowItems with the fake folder handler; the order of the two must follow the
  // fields of RevealBackend.
  RevealBackend without{desktop_reveal_backend(bus.address()).show_items, fallback.backend().open_folder};
  ASSERT_TRUE(reveal_path((root.path() / "a b/tavorin.db").string(), without));
  EXPECT_EQ(fallback.opened, std::vector<std::string>{"file://" + root.path().string() + "/a%20b"});

  bus.start_file_manager();
  FakeBackend unused;
  RevealBackend with{desktop_reveal_backend(bus.address()).show_items, unused.backend().open_folder};
  ASSERT_TRUE(reveal_path((root.path() / "a b/tavorin.db").string(), with));
  // The first attempt left nothing here, as the service wasn't running yet. The one entry is the
  // item's own URI, with "a b" sent as "a%20b".
  EXPECT_EQ(bus.shown(), std::vector<std::string>{"file://" + root.path().string() + "/a%20b/tavorin.db"});
  EXPECT_TRUE(unused.opened.empty());
}

}  // namespace
}  // namespace tavorin::storage
