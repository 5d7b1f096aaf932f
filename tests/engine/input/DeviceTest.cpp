#include "engine/input/Gestures.h"

#include <gtest/gtest.h>

#include <limits>

using namespace engine;

TEST(Device, KeepsItsStateUntilReset) {
    device::resetDevice();
    EXPECT_FALSE(device::isAndroid());
    EXPECT_FALSE(device::quitRequested());

    device::setAcceleration({0.5f, -1.0f, 0.0f});
    device::setBackKeyDown(true);
    device::quit();
    EXPECT_EQ(device::acceleration(), Vec3(0.5f, -1.0f, 0.0f));
    EXPECT_TRUE(device::backKeyDown());
    EXPECT_TRUE(device::quitRequested());

    // A broken reading keeps the last good one.
    device::setAcceleration({std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f});
    EXPECT_EQ(device::acceleration(), Vec3(0.5f, -1.0f, 0.0f));

    device::resetDevice();
    EXPECT_EQ(device::acceleration(), Vec3(0.0f));
    EXPECT_FALSE(device::backKeyDown());
    EXPECT_FALSE(device::quitRequested());
}
