/*
 * Checks that LogCapture collects what Log writes: text, level and order, nested captures, and
 * writes from a second thread.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Log.h"
#include "engine/core/LogCapture.h"

namespace engine {
namespace {

TEST(Logging, CaptureRecordsExactFormattedLinesWithTheirLevel) {
    LogCapture log;
    Log::Info("[{0}] VehicleSFX without VehicleController in parent", "Car (1)");
    Log::Error("ActiveCar: {0}", 3);
    // Write takes the text as it is, so braces survive, whereas Info and Error replace {0} with
    // their argument.
    Log::Write(LogLevel::Info, "literal {braces}");
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{
                               {LogLevel::Info, "[Car (1)] VehicleSFX without VehicleController in parent"},
                               {LogLevel::Error, "ActiveCar: 3"},
                               {LogLevel::Info, "literal {braces}"},
                           }));
    EXPECT_EQ(log.errors(), (std::vector<std::string>{"ActiveCar: 3"}));
    EXPECT_EQ(log.Count("ActiveCar: 3"), 1);
}

TEST(Logging, InnermostCaptureWinsAndOuterResumesAfter) {
    LogCapture outer;
    {
        LogCapture inner;
        Log::Info("inner");
        EXPECT_EQ(inner.infos(), (std::vector<std::string>{"inner"}));
    }
    Log::Info("outer");
    EXPECT_EQ(outer.infos(), (std::vector<std::string>{"outer"}));
}

TEST(Logging, OtherThreadsMayLog) {
    LogCapture log;
    std::thread t([] {
        for (int i = 0; i < 100; ++i) Log::Info("t{0}", i);
    });
    for (int i = 0; i < 100; ++i) Log::Info("m{0}", i);
    // Joined before the lines are read, so both loops are complete: 100 + 100 = 200. Only the
    // count is checked, because the two threads may interleave in any order.
    t.join();
    EXPECT_EQ(log.lines().size(), 200u);
}

}  // namespace
}  // namespace engine
