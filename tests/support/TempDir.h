#pragma once
// ctest runs the cases of one test binary in parallel processes, so a fixed scratch path would be
// shared (and removed) by cases running at the same time: every case gets its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testsupport {

// <temp>/<stem>-<pid>-<test name>; not created.
inline std::filesystem::path UniqueTempPath(const std::string& stem) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "outside-test";
    for (char& c : name)
        if (c == '/')
            c = '_';
    return std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(::getpid()) + "-" + name);
}

}  // namespace testsupport
