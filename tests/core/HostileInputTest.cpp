// Careless and hostile input at the edges of the engine: numeric flags, files that are not files,
// and a save file that cannot be read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/CommandLine.h"
#include "engine/core/FileReader.h"
#include "engine/core/LogCapture.h"
#include "engine/core/PlayerPrefs.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Every numeric core flag refuses what it cannot honour, with the accepted range, instead of
// wrapping, rounding to zero or running for ever.
TEST(HostileFlags, NumbersOutsideTheirRangeAreRefusedWithTheRange) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        const char* message;  // part of error() when refused
    };
    const Case cases[] = {
        {{"--frames", "2147483647"}, true, ""},
        {{"--frames", "2147483648"}, false, "from 0 to 2147483647"},    // used to run for ever
        {{"--frames", "4294967298"}, false, "from 0 to 2147483647"},    // used to wrap to 2
        {{"--frames", "99999999999999999999"}, false, "from 0 to"},     // beyond long long
        {{"--frames", "-1"}, false, "from 0 to"},
        {{"--seconds", "3600"}, true, ""},
        {{"--seconds", "1e300"}, false, "from 0 to 10000000"},
        {{"--seconds", "nan"}, false, "from 0 to"},
        {{"--dt", "0.02"}, true, ""},
        {{"--dt", "1e-7"}, false, "from 0.001 to 1"},   // used to hang
        {{"--dt", "1e-300"}, false, "from 0.001 to 1"}, // used to mean the wall clock
        {{"--dt", "0"}, false, "from 0.001 to 1"},
        {{"--dt", "5"}, false, "from 0.001 to 1"},
    };
    for (const Case& c : cases) {
        CommandLine cli;
        cli.AddCoreFlags();
        ASSERT_EQ(cli.Parse(c.args), CommandLine::Result::Ok);
        EXPECT_EQ(cli.CheckCoreFlags(), c.ok) << c.args[0] << " " << c.args[1];
        if (!c.ok) {
            EXPECT_NE(cli.error().find(c.message), std::string::npos) << cli.error();
        }
    }
}

class HostileFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testsupport::UniqueTempPath("hostile-files");
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        PlayerPrefs::SetDataDirectory(PlayerPrefs::DefaultDataDirectory());
        std::error_code ec;
        fs::permissions(dir_ / "prefs.json", fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

TEST_F(HostileFiles, OnlyRegularFilesOfASaneSizeAreRead) {
    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path big = dir_ / "big.json";
    { std::ofstream(big) << std::string(2000, ' '); }
    const fs::path small = dir_ / "small.json";
    { std::ofstream(small) << "{}"; }
    struct Case {
        fs::path file;
        FileReader::Status status;
    };
    const Case cases[] = {
        {small, FileReader::Status::Ok},
        {dir_ / "none.json", FileReader::Status::Missing},
        {fifo, FileReader::Status::NotRegular},         // used to block for ever
        {"/dev/zero", FileReader::Status::NotRegular},  // used to grow without bound
        {dir_, FileReader::Status::NotRegular},
        {big, FileReader::Status::TooLarge},
    };
    for (const Case& c : cases) {
        std::string text, why;
        EXPECT_EQ(FileReader::Read(c.file, text, why, 1000), c.status) << c.file << ": " << why;
        if (c.status != FileReader::Status::Ok) {
            EXPECT_FALSE(why.empty());
        }
    }
}

// A save that exists but cannot be read keeps every key it holds: the run goes on in memory only.
TEST_F(HostileFiles, AnUnreadableSaveIsNeverOverwritten) {
    const fs::path file = dir_ / "prefs.json";
    const std::string saved = "{\"CurrentLevel\": 7, \"Quality\": 2}\n";
    // Root reads through permission bits, so the unreadable file is one that is not a regular file
    // there; elsewhere the permissions case of the report is used.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    } else {
        std::ofstream(file) << saved;
        fs::permissions(file, fs::perms::none);
    }
    LogCapture log;
    PlayerPrefs::SetDataDirectory(dir_);
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel", 1), 1);
    EXPECT_TRUE(PlayerPrefs::IsReadOnly());
    PlayerPrefs::SetInt("CurrentLevel", 3);
    PlayerPrefs::SetInt("CameraIndex0", 1);
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel"), 3);  // the run itself still sees its changes
    EXPECT_FALSE(PlayerPrefs::Save());
    int said = 0;
    for (const std::string& e : log.errors()) said += e.find("running without saving") != std::string::npos;
    EXPECT_EQ(said, 1) << "said once, not per change";
    if (root) {
        EXPECT_TRUE(fs::is_fifo(file));
    } else {
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        std::ifstream in(file);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), saved);
    }
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename(), "prefs.json") << "stray file " << e.path();
}

// Several game instances on one data folder: each writer has its own temporary file, so none fails
// because another renamed or truncated the file it was writing.
TEST_F(HostileFiles, GamesSharingADataFolderAllSave) {
    constexpr int kWriters = 4, kWrites = 40;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            LogCapture log;
            PlayerPrefs::SetDataDirectory(dir_);
            for (int i = 0; i < kWrites; ++i) PlayerPrefs::SetInt("Writer" + std::to_string(w), i);
            ::_exit(log.errors().empty() ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer's save failed";
    }
    LogCapture log;
    PlayerPrefs::SetDataDirectory(dir_);
    EXPECT_FALSE(PlayerPrefs::IsReadOnly());
    EXPECT_TRUE(log.errors().empty()) << "the file left behind is whole";
    // Last writer wins: a game holds its own keys and whatever the file held when it started, so
    // one or more writers' keys survive; what matters is a whole file with sane values.
    int writers = 0;
    for (int w = 0; w < kWriters; ++w) {
        const std::string key = "Writer" + std::to_string(w);
        if (!PlayerPrefs::HasKey(key))
            continue;
        ++writers;
        const int value = PlayerPrefs::GetInt(key);
        EXPECT_TRUE(value >= 0 && value < kWrites) << key << " = " << value;
    }
    EXPECT_GE(writers, 1);
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename(), "prefs.json") << "left behind: " << e.path();
}

}  // namespace
}  // namespace engine
