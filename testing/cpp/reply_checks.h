// Checks for tests that call commands through the program's command table: a
// call that must reach a registered command, and a reply read as its value or
// its error sentence, each failing the test when the reply is the other kind.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "testing/cpp/test_app.h"

namespace tavorin::testing {

inline lib::CommandReply call_registered(App& app, const std::string& name, Json args) {
  auto reply = invoke(app, name, std::move(args));
  EXPECT_TRUE(reply.has_value()) << name << " is not registered";
  return reply.value_or(lib::CommandReply{false, "unregistered"});
}

inline Json value_of(const lib::CommandReply& reply) {
  EXPECT_TRUE(reply.ok) << reply.body;
  return reply.ok ? Json::parse(reply.body) : Json();
}

inline std::string error_of(const lib::CommandReply& reply) {
  EXPECT_FALSE(reply.ok) << reply.body;
  return reply.ok ? "" : reply.body;
}

}  // namespace tavorin::testing
