/*
 * Creates a short-lived test authority and a server certificate by running the openssl tool three
 * times. Each step needs the files of the one before, and the first failure stops the chain and
 * gives false.
 */
#include "testing/cpp/test_certificates.h"

#include <fstream>
#include <string>
#include <vector>

#include "common/child_process.h"

namespace tavorin::testing::fakes {
namespace {

bool run_openssl(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"openssl"};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildOptions options;
  // The limit keeps a stuck tool from hanging the test run.
  options.time_limit = std::chrono::seconds(30);
  auto out = run_child(argv, options);
  return out.started && out.exit_status == 0;
}

}  // namespace

bool make_test_certificates(const std::filesystem::path& dir) {
  auto p = [&dir](const char* name) { return (dir / name).string(); };
  // The temporary stream closes at the end of this statement, so the extensions are on disk before
  // openssl reads them.
  std::ofstream(p("server.ext")) << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                                 << "keyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n";
  // First the self-signed authority, then the server's key and request, then the signing. `-nodes`
  // leaves the keys unencrypted, so no passphrase is asked for.
  return run_openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                      p("ca.key"), "-out", p("ca.pem"), "-days", "2", "-subj", "/CN=Tavorin Test CA", "-addext",
                      "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"}) &&
         run_openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                      p("server.key"), "-out", p("server.csr"), "-subj", "/CN=127.0.0.1"}) &&
         run_openssl({"x509", "-req", "-in", p("server.csr"), "-CA", p("ca.pem"), "-CAkey", p("ca.key"),
                      "-CAcreateserial", "-out", p("server.pem"), "-days", "2", "-extfile", p("server.ext")});
}

}  // namespace tavorin::testing::fakes
