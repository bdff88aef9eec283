// The copy of every instance's sign-in sessions that pages are checked against.
#include <chrono>
#include <optional>

#include <gtest/gtest.h>

#include "server/session_mirror.h"

namespace vornik::service {
namespace {

using namespace std::chrono_literals;

class SessionMirrorTest : public ::testing::Test {
  protected:
    bool holds(const QByteArray& key) const { return mirror_.login(key, now_).has_value(); }

    SessionMirror::TimePoint now_{};
    SessionMirror::TimePoint end_ = now_ + 1h;
    SessionMirror mirror_{100};
};

TEST_F(SessionMirrorTest, HoldsASessionUntilItEndsOrIsDropped) {
    mirror_.hold("ann", "ann", end_, now_);
    mirror_.hold("desk", "", end_, now_);
    mirror_.hold("over", "ann", now_, now_);
    EXPECT_EQ(mirror_.login("ann", now_), "ann");
    EXPECT_EQ(mirror_.login("desk", now_), "");
    EXPECT_FALSE(holds("over"));
    EXPECT_FALSE(mirror_.login("ann", end_).has_value());
    mirror_.drop("desk");
    EXPECT_FALSE(holds("desk"));
}

// A reading looks at each key once, at a moment of its own; what was heard since it began is
// newer than what it found.
TEST_F(SessionMirrorTest, ReadingForgetsWhatItDidNotFindAndKeepsWhatWasHeardMeanwhile) {
    mirror_.hold("gone while away", "ann", end_, now_);
    mirror_.hold("still there", "ann", end_, now_);
    mirror_.beginReading();
    mirror_.hold("stored meanwhile", "ann", end_, now_);
    mirror_.drop("ended, then found");
    mirror_.read("ended, then found", "ann", end_, now_);
    mirror_.read("found, then ended", "ann", end_, now_);
    mirror_.drop("found, then ended");
    mirror_.read("still there", "ann", end_, now_);
    mirror_.read("found", "ann", end_, now_);
    EXPECT_TRUE(holds("gone while away"));
    mirror_.endReading();

    for (const char* key : {"stored meanwhile", "still there", "found"}) {
        EXPECT_TRUE(holds(key)) << key;
    }
    for (const char* key : {"gone while away", "ended, then found", "found, then ended"}) {
        EXPECT_FALSE(holds(key)) << key;
    }
}

// A reading cut short by the link is overtaken by the next one, which alone decides.
TEST_F(SessionMirrorTest, ReadingCutShortIsOvertakenByTheNext) {
    mirror_.beginReading();
    mirror_.read("found by the first only", "ann", end_, now_);
    mirror_.beginReading();
    mirror_.read("found by the second", "ann", end_, now_);
    mirror_.endReading();
    EXPECT_FALSE(holds("found by the first only"));
    EXPECT_TRUE(holds("found by the second"));
}

TEST_F(SessionMirrorTest, MakesRoomByDroppingWhatIsOverThenWhatEndsSoonest) {
    SessionMirror mirror(2);
    mirror.hold("soon", "ann", now_ + 1min, now_);
    mirror.hold("late", "ann", now_ + 2h, now_);
    mirror.hold("later", "ann", now_ + 3h, now_);
    EXPECT_FALSE(mirror.login("soon", now_).has_value());
    EXPECT_TRUE(mirror.login("late", now_).has_value());
    EXPECT_TRUE(mirror.login("later", now_).has_value());

    const auto later = now_ + 2h + 1min;
    mirror.hold("new", "ann", later + 1h, later);
    EXPECT_TRUE(mirror.login("later", later).has_value());
    EXPECT_TRUE(mirror.login("new", later).has_value());
}

}  // namespace
}  // namespace vornik::service
