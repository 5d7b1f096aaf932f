/*
 * Exercises the device state that the platform layer sets and the game reads: tilt, back key, quit
 * request, vibration and platform facts. The state sits behind free functions and outlives a test,
 * so these tests call resetDevice() before relying on defaults.
 */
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
    // Quitting records a request that is read back with quitRequested(); the process goes on, as
    // the checks below show.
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

TEST(Device, KeepsTheLongestBuzzOfAFrameUntilTakenAndNoneWhileSwitchedOff) {
    device::resetDevice();
    EXPECT_TRUE(device::vibrationOn()) << "on unless the player switches it off";
    EXPECT_EQ(device::takeVibration(), 0);
    device::vibrate(40);
    device::vibrate(60);
    device::vibrate(20);
    // Waiting buzzes merge by maximum, not by sum or by the last call: 40, 60 and 20 give 60.
    // Taking it sets the wait back to 0.
    EXPECT_EQ(device::takeVibration(), 60);
    EXPECT_EQ(device::takeVibration(), 0) << "taken once";

    device::vibrate(60);
    device::setVibrationOn(false);
    EXPECT_EQ(device::takeVibration(), 0) << "switching off drops what waits";
    device::vibrate(60);
    EXPECT_EQ(device::takeVibration(), 0);
    device::setVibrationOn(true);
    device::vibrate(-5);
    EXPECT_EQ(device::takeVibration(), 0) << "no negative buzz";
    // Leaves nothing behind for whichever test runs next.
    device::resetDevice();
}

TEST(Device, PlatformFactsAreTheDesktopsUntilAPlatformSaysOtherwise) {
    device::resetDevice();
    EXPECT_FALSE(device::isAndroid());
    EXPECT_EQ(device::inputKinds(), (device::InputKinds{false, true}));
    EXPECT_EQ(device::safeArea(), device::SafeArea{});
    EXPECT_FALSE(device::canVibrate());

    device::setAndroid(true);
    device::setInputKinds({true, false});
    device::setSafeArea({{390.0f, 844.0f}, 47.0f, 0.0f, 34.0f, 0.0f});
    EXPECT_TRUE(device::isAndroid());
    EXPECT_EQ(device::inputKinds(), (device::InputKinds{true, false}));
    // The first number after the size pair is the top inset.
    EXPECT_EQ(device::safeArea().top, 47.0f);

    // Platform facts go back to their defaults too, not just the readings and requests.
    device::resetDevice();
    EXPECT_FALSE(device::isAndroid());
    EXPECT_EQ(device::inputKinds(), (device::InputKinds{false, true}));
}
