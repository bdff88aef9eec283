#include "server/deadline_queue.h"

#include <optional>
#include <string>

#include <QTest>

#include <gtest/gtest.h>

namespace vornik::service {
namespace {

using std::chrono::milliseconds;

// Deadlines already due fire in the order they were due, from the event loop; a cancelled
// or dropped handle's call never comes, and a call may schedule and cancel others.
TEST(DeadlineQueue, FiresDueCallsInOrderSaveTheCancelledOnes) {
    DeadlineQueue queue;
    std::string fired;
    std::optional<Deadline> later;
    Deadline b;
    Deadline a = queue.schedule(milliseconds(0), [&] {
        fired += 'a';
        b.cancel();
        later = queue.schedule(milliseconds(0), [&] { fired += 'd'; });
    });
    b = queue.schedule(milliseconds(0), [&] { fired += 'b'; });
    Deadline c = queue.schedule(milliseconds(0), [&] { fired += 'c'; });
    {
        Deadline dropped = queue.schedule(milliseconds(0), [&] { fired += 'x'; });
    }
    EXPECT_EQ(fired, "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired.size() >= 3; }, 10000));
    EXPECT_EQ(fired, "acd");
}

TEST(DeadlineQueue, LeavesAFarDeadlineWaitingBehindNearOnes) {
    DeadlineQueue queue;
    std::string fired;
    Deadline far = queue.schedule(std::chrono::hours(1), [&] { fired += 'f'; });
    Deadline near = queue.schedule(milliseconds(0), [&] { fired += 'n'; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fired.empty(); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, "n");
}

}  // namespace
}  // namespace vornik::service
