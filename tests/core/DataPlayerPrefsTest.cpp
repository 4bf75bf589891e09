#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/core/LogCapture.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/RandomStream.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
class DataPlayerPrefs : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("curbside-prefs-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        PlayerPrefs::SetDataDirectory(dir_);
    }
    void TearDown() override {
        PlayerPrefs::SetDataDirectory(fs::temp_directory_path() / "curbside-prefs-unused");
        fs::remove_all(dir_);
    }
    void WriteRaw(const std::string& text) {
        fs::create_directories(dir_);
        std::ofstream(dir_ / "prefs.json", std::ios::binary) << text;
    }
    fs::path dir_;
};
}  // namespace

TEST_F(DataPlayerPrefs, MissingFileReadsEmptyAndValuesSurviveReload) {
    LogCapture log;
    EXPECT_FALSE(PlayerPrefs::HasKey("CurrentLevel"));
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel", 1), 1);
    PlayerPrefs::SetInt("CurrentLevel", 4);
    PlayerPrefs::SetInt("CameraIndex0", -2);
    PlayerPrefs::SetInt("Quality", 2147483647);
    PlayerPrefs::DeleteKey("CameraIndex0");
    EXPECT_TRUE(fs::exists(PlayerPrefs::FilePath()));  // written through, no Save needed

    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel", 1), 4);
    EXPECT_EQ(PlayerPrefs::GetInt("Quality"), 2147483647);
    EXPECT_FALSE(PlayerPrefs::HasKey("CameraIndex0"));
    EXPECT_EQ(PlayerPrefs::GetInt("CameraIndex0", 7), 7);
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("CurrentLevel"));
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(DataPlayerPrefs, CorruptFileIsLoggedAndReadAsEmpty) {
    const char* cases[] = {"",
                           "{",
                           "{\"CurrentLevel\": 3",  // truncated
                           "{\"CurrentLevel\": 3,\n\"Qua",
                           "[1, 2]",
                           "{\"CurrentLevel\": \"3\"}",
                           "{\"CurrentLevel\": 2.5}",
                           "{\"CurrentLevel\": 99999999999}",
                           "{\"CurrentLevel\": 18446744073709551615}",
                           "\x00\xff\xfe garbage"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        WriteRaw(text);
        PlayerPrefs::Reload();
        LogCapture log;
        EXPECT_FALSE(PlayerPrefs::HasKey("CurrentLevel"));
        EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel", 1), 1);
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find("is corrupt"), std::string::npos) << log.errors()[0];
        // The store keeps working and the next write replaces the bad file with a good one.
        PlayerPrefs::SetInt("CurrentLevel", 2);
        PlayerPrefs::Reload();
        EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel"), 2);
        EXPECT_EQ(log.errors().size(), 1u);
    }
}

TEST_F(DataPlayerPrefs, FailedWriteIsReportedAndKeepsTheValue) {
    fs::create_directories(dir_);
    std::ofstream(dir_ / "blocker") << "a file where the directory should be";
    PlayerPrefs::SetDataDirectory(dir_ / "blocker" / "sub");
    LogCapture log;
    PlayerPrefs::SetInt("CurrentLevel", 5);
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel"), 5);
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_FALSE(log.errors().empty());
}

// A child process writes five keys over and over (each change is its own atomic replace) and is killed
// with SIGKILL at random moments. After every kill the file must hold one complete state of that
// sequence: the first j keys at round value i and the rest at i - 1, never a torn or missing file, and
// never a value older than what an earlier round already found.
TEST_F(DataPlayerPrefs, KilledWriterAlwaysLeavesACompleteEarlierState) {
    RandomStream rng(20240611);
    int lastSeen = 0, rounds = 0, progressed = 0;
    for (; rounds < 24; ++rounds) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            Log::SetStderrEnabled(false);
            PlayerPrefs::SetDataDirectory(dir_);
            // Resume after the last fully written round so the sequence continues unbroken.
            for (int i = PlayerPrefs::GetInt("k4", 0) + 1;; ++i)
                for (int k = 0; k < 5; ++k) PlayerPrefs::SetInt("k" + std::to_string(k), i);
        }
        // Let the writer get going (however loaded the machine is), then kill it at a random moment.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            PlayerPrefs::Reload();
            if (PlayerPrefs::GetInt("k4", 0) > lastSeen)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(rng.Range(0, 8000)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        LogCapture log;
        PlayerPrefs::Reload();
        ASSERT_TRUE(log.errors().empty()) << log.errors()[0];
        if (!PlayerPrefs::HasKey("k0")) {
            ASSERT_EQ(lastSeen, 0) << "a stored value disappeared";
            continue;
        }
        int top = PlayerPrefs::GetInt("k0");
        bool dropped = false;
        for (int k = 1; k < 5; ++k) {
            int v = PlayerPrefs::GetInt("k" + std::to_string(k), 0);
            if (v == top - 1)
                dropped = true;
            ASSERT_TRUE(v == (dropped ? top - 1 : top)) << "key k" << k << " = " << v << " with k0 = " << top;
        }
        ASSERT_GE(top, lastSeen);
        progressed += top > lastSeen;
        lastSeen = top;
    }
    EXPECT_GT(progressed, 20);
}
