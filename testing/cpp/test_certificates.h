// A certificate authority made for one test by the openssl tool, and a server
// certificate for 127.0.0.1 signed by it: ca.pem, server.pem and server.key in
// the given folder. The code under test is told to trust ca.pem through its
// test setting, so loopback fakes speak real, verified TLS.
#pragma once

#include <filesystem>

namespace tavorin::testing::fakes {

bool make_test_certificates(const std::filesystem::path& dir);

}  // namespace tavorin::testing::fakes
