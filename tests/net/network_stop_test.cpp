// The program stop ends a running session: the worker is stopped and waited for and the
// process still leaves with a plain end's status, with no hang and no crash.
#include <gtest/gtest.h>

#include "engine/engine_commands.h"
#include "engine/engine_state.h"
#include "frame/frame_commands.h"
#include "frame/program_stop.h"
#include "net/net_commands.h"
#include "net/net_test_support.h"

namespace kestrum {
namespace {

TEST(NetworkStopTest, ProgramStopEndsARunningSession) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string port = testing::portText(testing::freePort());
  auto hostAndEnd = [&port] {
    engine.network = createNetwork();
    useNetworkRecord(engine.network);
    if (hostSession(BasicString(port.c_str())) != 1.0) std::_Exit(3);
    if (addPlayer(BasicString("ann")).length == 0) std::_Exit(4);
    endProgram();
  };
  EXPECT_EXIT(hostAndEnd(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrum
