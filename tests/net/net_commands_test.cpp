// The game's commands on the process's record, through the header the game program sees.
#include "net/net_commands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "net/http_fetch.h"
#include "net/net_test_support.h"

namespace kestrum {
namespace {

TEST(NetCommandsTest, TheProcessRecordHostsTalksAndEndsAtProgramStop) {
  NetworkRecord* record = createNetwork();
  useNetworkRecord(record);
  ASSERT_EQ(&networkRecord(), record);
  std::string port = testing::portText(testing::freePort());
  ASSERT_EQ(hostSession(BasicString(port.c_str())), 1.0);
  BasicString me = addPlayer(BasicString("solo"));
  EXPECT_EQ(testing::text(me), "101");
  EXPECT_EQ(sendMessage(me, BasicString("0"), BasicString("to myself")), 1.0);
  std::string got;
  for (int round = 0; round < 200 && got.empty(); ++round) {
    got = testing::text(receiveMessage(me));
    if (got.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(got, "to myself");
  EXPECT_EQ(testing::text(lastSender()), "101");
  EXPECT_EQ(playerCount(), 1.0);
  EXPECT_EQ(testing::text(playerIdAt(0)), "101");
  EXPECT_EQ(testing::text(playerName(me)), "solo");
  EXPECT_NE(localAddresses().length, 0u);

  shutdownNetwork(record);
  // After the stop the commands find a fresh, idle record and fail at once.
  EXPECT_EQ(playerCount(), 0.0);
  EXPECT_EQ(leavePlayer(me), 1.0);
  shutdownNetwork(&networkRecord());
}

}  // namespace
}  // namespace kestrum
