// The one effect per joystick: a device with room for few effects keeps playing forces.
#include "platform/force_effect.h"

#include <gtest/gtest.h>

#include <set>

namespace kestrum::platform {
namespace {

// A device with room for `capacity` effects that remembers what it holds.
struct FakeDevice final : EffectDevice<int> {
  explicit FakeDevice(int capacity) : capacity(capacity) {}
  int create(const int& effect) override {
    if (static_cast<int>(held.size()) >= capacity) return -1;
    held.insert(next);
    last = effect;
    return next++;
  }
  bool update(int id, const int& effect) override {
    if (refuseUpdates || held.count(id) == 0) return false;
    last = effect;
    return true;
  }
  bool run(int id) override { return held.count(id) != 0; }
  void destroy(int id) override { held.erase(id); }

  int capacity;
  int next = 0;
  int last = 0;
  bool refuseUpdates = false;
  std::set<int> held;
};

TEST(ForceEffect, ManyForcesOnADeviceWithFewSlots) {
  struct Case {
    const char* what;
    int capacity;
    bool refuseUpdates;
  };
  for (Case c : {Case{"room for one", 1, false}, Case{"room for four", 4, false},
                 Case{"updates refused", 1, true}}) {
    FakeDevice device(c.capacity);
    device.refuseUpdates = c.refuseUpdates;
    ForceEffect<int> force;
    for (int call = 1; call <= 100; ++call) {
      ASSERT_TRUE(force.play(device, call)) << c.what << ", call " << call;
      EXPECT_EQ(device.last, call) << c.what;
      EXPECT_EQ(device.held.size(), 1u) << c.what;
    }
    force.release(device);
    EXPECT_TRUE(device.held.empty()) << c.what;
  }
}

TEST(ForceEffect, AFullDeviceRefusesWithoutHarm) {
  FakeDevice device(0);
  ForceEffect<int> force;
  EXPECT_FALSE(force.play(device, 1));
  force.release(device);  // nothing uploaded, nothing destroyed
  EXPECT_TRUE(device.held.empty());
}

}  // namespace
}  // namespace kestrum::platform
