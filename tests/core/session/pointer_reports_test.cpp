/*
 * Checks how the controller samples the pointer and reports its place to the service while control
 * is active. The tests place the pointer, move a fake clock by sample periods of a thirtieth of a
 * second, and read back the pointer messages among those sent. A report gives the place as a
 * fraction of the bound display, with a flag for whether the pointer is on it.
 */
#include "fakes/controller_fixture.h"

namespace vornik {
namespace {

using nlohmann::json;

constexpr double sample = 1.0 / 30.0;

class PointerReportsTest : public ControllerTest {
  protected:
    std::vector<json> reports() {
        std::vector<json> result;
        for (const auto& m : sent()) {
            if (m["type"] == "pointer") result.push_back(m);
        }
        return result;
    }
    // Places the pointer at a fraction of the bound display, 2560x1440 at (1920,0).
    void pointAt(double x, double y) { pointer.location = Point{1920 + x * 2560, y * 1440}; }
};

TEST_F(PointerReportsTest, StillPointerIsReportedOnce) {
    pointAt(0.5, 0.25);
    toActive();
    scheduler.advance(sample * 0.99);
    EXPECT_TRUE(reports().empty());
    scheduler.advance(sample * 0.01);
    EXPECT_EQ(reports(),
              (std::vector<json>{{{"type", "pointer"}, {"x", 0.5}, {"y", 0.25}, {"v", true}}}));
    // About thirty more samples find the pointer where it was and send nothing.
    scheduler.advance(1);
    EXPECT_EQ(reports().size(), 1u);
}

TEST_F(PointerReportsTest, SlowDriftIsReportedOnceItAddsUp) {
    pointAt(0.5, 0.5);
    toActive();
    scheduler.advance(sample);
    // Each step is 0.0001, but distance counts from the last report, not the last sample, so small
    // steps add up. The loop ends at 0.5005, still unreported; 0.5006 is sent.
    for (int i = 1; i <= 5; ++i) {
        pointAt(0.5 + i * 0.0001, 0.5);
        scheduler.advance(sample);
    }
    // 0.0004 so far: nothing; 0.0006 since the last report: sent
    EXPECT_EQ(reports().size(), 1u);
    pointAt(0.5006, 0.5);
    scheduler.advance(sample);
    ASSERT_EQ(reports().size(), 2u);
    EXPECT_DOUBLE_EQ(reports().back()["x"].get<double>(), 0.5006);
}

TEST_F(PointerReportsTest, VisibilityAndEdges) {
    struct Row {
        const char* what;
        std::optional<Point> at;
        std::optional<json> report;
    };
    // x is (px - 1920) / 2560 and y is py / 1440, so 4480 gives 1.0 and 960 gives -0.375. The far
    // edges count as visible; places outside are sent unclamped.
    const Row rows[] = {
        {"top-left corner", Point{1920, 0},
         json{{"type", "pointer"}, {"x", 0.0}, {"y", 0.0}, {"v", true}}},
        {"bottom-right corner", Point{4480, 1440},
         json{{"type", "pointer"}, {"x", 1.0}, {"y", 1.0}, {"v", true}}},
        {"on the main display", Point{960, 720},
         json{{"type", "pointer"}, {"x", -0.375}, {"y", 0.5}, {"v", false}}},
        {"below the display", Point{3200, 2880},
         json{{"type", "pointer"}, {"x", 0.5}, {"y", 2.0}, {"v", false}}},
        {"location unknown", std::nullopt, std::nullopt},
    };
    toActive();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new bound clears the last report, so no row depends on where the row before left the
        // pointer.
        serviceSends(R"({"type": "bound", "screen": {"width": 2560, "height": 1440}})");
        const std::size_t before = reports().size();
        pointer.location = row.at;
        scheduler.advance(sample);
        if (row.report) {
            ASSERT_EQ(reports().size(), before + 1);
            EXPECT_EQ(reports().back(), *row.report);
        } else {
            EXPECT_EQ(reports().size(), before);
        }
    }
}

TEST_F(PointerReportsTest, CrossingTheEdgeIsReportedEvenWhenClose) {
    pointAt(1.0, 0.5);
    toActive();
    scheduler.advance(sample);
    // 0.0001 / 2560 is about 0.00000004, far below the drift that gets sent, so the change of v
    // alone causes this report.
    pointer.location = Point{4480.0001, 720};
    scheduler.advance(sample);
    ASSERT_EQ(reports().size(), 2u);
    EXPECT_EQ(reports().back()["v"], false);
}

TEST_F(PointerReportsTest, DisplayWithoutAreaSendsNothing) {
    // The second display is still chosen by its pixel size.
    displays.list[1].bounds = {1920, 0, 0, 1440};
    toActive();
    scheduler.advance(1);
    displays.list[1].bounds = {1920, 0, 2560, 0};
    // Zero width and zero height are tried under separate bounds, as either would leave a fraction
    // with a zero divisor.
    serviceSends(R"({"type": "bound", "screen": {"width": 2560, "height": 1440}})");
    scheduler.advance(1);
    EXPECT_TRUE(reports().empty());
}

TEST_F(PointerReportsTest, SecondBoundStartsAfresh) {
    pointAt(0.5, 0.5);
    toActive();
    scheduler.advance(sample);
    // The pointer stays put, so the second report shows that the last one was forgotten. A sampler
    // left over from the first bound would make three timers.
    serviceSends(R"({"type": "bound", "screen": {"width": 2560, "height": 1440}})");
    EXPECT_FALSE(controller->lastPointer().has_value());
    // One sampler, beside the connection's heartbeat.
    EXPECT_EQ(scheduler.runningTimers(), 2u);
    scheduler.advance(sample);
    EXPECT_EQ(reports().size(), 2u);
}

TEST_F(PointerReportsTest, EndingControlStopsReports) {
    struct Row {
        const char* what;
        std::function<void(ControllerTest&)> end;
    };
    const Row rows[] = {
        {"unbound", [](ControllerTest& t) { t.serviceSends(R"({"type": "unbound"})"); }},
        {"stop", [](ControllerTest& t) { t.controller->stop(); }},
        {"shutdown", [](ControllerTest& t) { t.controller->shutdown(); }},
        {"lost connection", [](ControllerTest& t) { t.connectionFails(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        toActive();
        scheduler.advance(sample);
        row.end(*this);
        const std::size_t before = reports().size();
        pointAt(0.1, 0.1);
        // One second spans some thirty samples and the 0.3 seconds after which a stop closes the
        // connection, so the heartbeat must be gone too.
        scheduler.advance(1);
        EXPECT_EQ(reports().size(), before);
        EXPECT_EQ(scheduler.runningTimers(), 0u);
    }
}

// The sample is taken in the timer's own tick, so nothing is left queued to go out after
// control ended.
TEST_F(PointerReportsTest, NothingQueuedGoesOutAfterTheEnd) {
    pointAt(0.5, 0.5);
    toActive();
    scheduler.fireTimers(sample);
    EXPECT_EQ(reports().size(), 1u);
    pointAt(0.25, 0.25);
    controller->stop();
    // The pointer has moved since its report, so a sample still waiting here would go out after
    // the stop message.
    scheduler.runPending();
    EXPECT_EQ(reports().size(), 1u);
    EXPECT_EQ(sentTypes().back(), "stop");
}

}  // namespace
}  // namespace vornik
