/*
 * Checks forms as a server sees them. The tests that send use a real Client against a FormPeer on
 * the loopback address, then parse the stored body back into parts and compare those. The peer's
 * handler and its reader share one list under a mutex, so a test looks at received() after send()
 * has completed. Failures to open a file are checked on FormFile alone, with no request.
 */
#include "common/http_form.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

#include "common/http_client.h"
#include "testing/cpp/loopback_http_server.h"
#include "testing/cpp/multipart_form.h"
#include "testing/cpp/temp_dir.h"

namespace tavorin::http {
namespace {

using testing::fakes::HttpRequest;
using testing::fakes::HttpResponder;
using testing::fakes::LoopbackHttpServer;
using testing::fakes::parse_multipart_form;

// A peer that answers 200 and keeps every request it received.
class FormPeer {
 public:
  FormPeer()
      : server_("127.0.0.1", 0, [this](const HttpRequest& request, HttpResponder& out) {
          {
            // The request is stored before the reply goes out, so a completed send finds it in the
            // list; the inner scope releases the lock before replying.
            std::lock_guard lock(mutex_);
            received_.push_back(request);
          }
          out.reply(200, "application/json", "{}");
        }) {}

  Request post() const {
    Request r;
    r.url = std::move(Url::parse("http://127.0.0.1:" + std::to_string(server_.port()) + "/upload").value());
    r.method = "POST";
    r.schemes = "http";
    r.direct = true;
    return r;
  }
  // Answers a copy made under the lock, so a test can walk it while the server is still running.
  std::vector<HttpRequest> received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  std::mutex mutex_;
  std::vector<HttpRequest> received_;
  // Declared last so that it is built after the mutex and the list and destroyed before them; its
  // handler uses both.
  LoopbackHttpServer server_;
};

void write_file(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(HttpForm, SendsTextBytesAndStreamedFilePartsInOrderWithADeclaredLength) {
  testing::TempDir dir;
  std::string audio(300000, '\0');
  // Byte i is i * 7 cut to eight bits: index 37 gives 259, stored as 3. As 7 is odd, every byte
  // value occurs, zeros and line breaks included.
  for (size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<char>(i * 7);
  write_file(dir / "a.wav", audio);
  auto file = FormFile::open(dir / "a.wav");
  ASSERT_TRUE(file.ok()) << file.error();
  EXPECT_EQ((*file)->size(), audio.size());

  Form form;
  form.add_file("file", *file, "a.wav", "audio/wav");
  form.add_text("model", "standard");
  form.add_text("language", "");
  // The explicit length keeps the two zero bytes; built from the bare literal, the string would
  // end after "RIFF".
  form.add_bytes("chunk", std::string("RIFF\0\0", 6), "chunk.wav", "audio/wav");
  FormPeer peer;
  Request request = peer.post();
  request.form = form;
  Client client;
  Outcome got = client.send(request);
  ASSERT_TRUE(got.completed()) << got.cause;

  HttpRequest seen = peer.received().back();
  EXPECT_TRUE(seen.header("content-length").has_value());
  EXPECT_EQ(seen.header("transfer-encoding"), std::nullopt);
  EXPECT_EQ(seen.header("expect"), std::nullopt);
  auto parts = parse_multipart_form(seen.header("content-type").value_or(""), seen.body);
  ASSERT_TRUE(parts.has_value());
  // Must stop the test on a mismatch, because the loop below indexes the parts by the expected
  // list.
  ASSERT_EQ(parts->size(), 4u);
  struct Expected {
    const char* name;
    std::optional<std::string> file_name;
    std::optional<std::string> content_type;
    std::string data;
  };
  std::vector<Expected> expected = {
      {"file", "a.wav", "audio/wav", audio},
      {"model", std::nullopt, std::nullopt, "standard"},
      {"language", std::nullopt, std::nullopt, ""},
      {"chunk", "chunk.wav", "audio/wav", std::string("RIFF\0\0", 6)},
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ((*parts)[i].name, expected[i].name);
    EXPECT_EQ((*parts)[i].file_name, expected[i].file_name) << expected[i].name;
    EXPECT_EQ((*parts)[i].content_type, expected[i].content_type) << expected[i].name;
    // Compares inside EXPECT_TRUE so that a mismatch does not print 300000 bytes.
    EXPECT_TRUE((*parts)[i].data == expected[i].data) << expected[i].name;
  }
}

TEST(HttpForm, AFormSentAgainReadsItsFileFromTheStartOrReopensIt) {
  testing::TempDir dir;
  write_file(dir / "b.wav", "first bytes");
  FormPeer peer;
  Client client;
  auto file = FormFile::open(dir / "b.wav");
  ASSERT_TRUE(file.ok());
  Request request = peer.post();
  request.form.emplace();
  request.form->add_file("file", *file, "b.wav", "audio/wav");
  ASSERT_TRUE(client.send(request).completed());
  // The second send uses the same request and the same open descriptor, which the first send has
  // already read to its end, so the body has to begin again at the file's start.
  ASSERT_TRUE(client.send(request).completed());
  // A file replaced between two sends is read anew once it is opened again.
  write_file(dir / "b.wav", "second bytes!");
  auto reopened = FormFile::open(dir / "b.wav");
  ASSERT_TRUE(reopened.ok());
  // Replaces the whole form; adding to the old one would send two parts, and the check below wants
  // exactly one.
  request.form.emplace();
  request.form->add_file("file", *reopened, "b.wav", "audio/wav");
  ASSERT_TRUE(client.send(request).completed());

  std::vector<std::string> bodies;
  for (const auto& seen : peer.received()) {
    auto parts = parse_multipart_form(seen.header("content-type").value_or(""), seen.body);
    ASSERT_TRUE(parts && parts->size() == 1);
    bodies.push_back((*parts)[0].data);
  }
  EXPECT_EQ(bodies, (std::vector<std::string>{"first bytes", "first bytes", "second bytes!"}));
}

TEST(HttpForm, AFileThatCannotBeOpenedGivesTheSystemsSentence) {
  testing::TempDir dir;
  struct Case {
    std::string path;
    std::string sentence;
  };
  for (const Case& c :
       {Case{dir / "missing.wav", "No such file or directory"}, Case{dir.path().string(), "Is a directory"}}) {
    auto file = FormFile::open(c.path);
    ASSERT_FALSE(file.ok()) << c.path;
    EXPECT_EQ(file.error(), c.sentence);
  }
}

TEST(HttpForm, AQuoteOrLineBreakInAFileNameArrivesEscaped) {
  FormPeer peer;
  Request request = peer.post();
  request.form.emplace();
  request.form->add_bytes("file", "x", "say \"hi\"\r\nX-Evil: 1.wav", "audio/wav");
  Client client;
  ASSERT_TRUE(client.send(request).completed());
  HttpRequest seen = peer.received().back();
  auto parts = parse_multipart_form(seen.header("content-type").value_or(""), seen.body);
  ASSERT_TRUE(parts && parts->size() == 1);
  // Each quote becomes %22 and the line break %0D%0A, while spaces and the colon stay, so the text
  // after the break remains part of the file name.
  EXPECT_EQ((*parts)[0].file_name, "say %22hi%22%0D%0AX-Evil: 1.wav");
  EXPECT_EQ((*parts)[0].data, "x");

  request.form.emplace();
  request.form->add_bytes("file", "x", "a.wav", "audio/wav\r\nX-Evil: 1");
  // A line break in a content type is not escaped as in a file name: the send fails with this
  // cause.
  EXPECT_EQ(client.send(request).cause, "the content type of part file is not allowed");
}

}  // namespace
}  // namespace tavorin::http
