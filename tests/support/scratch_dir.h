/*
 * Gives a test its own directory under the gtest temp folder, named from suite, test and process
 * id, with helpers that write and read files as raw bytes. It must be created while a test runs,
 * since the name comes from current_test_info.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace x12test {

// A fresh directory for one test, removed with everything in it afterwards.
class ScratchDir {
  public:
    ScratchDir() {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "x12b_" + std::string(test->test_suite_name()) + "_" + test->name() +
                           "_" + std::to_string(::getpid());
        // Parameterized tests have slashes in their names, which would otherwise create nested
        // directories.
        std::replace(name.begin(), name.end(), '/', '_');
        _path = std::filesystem::path(testing::TempDir()) / name;
        std::filesystem::remove_all(_path);
        std::filesystem::create_directories(_path);
    }
    ~ScratchDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }

    std::string Path(const std::string& name = "") const {
        return name.empty() ? _path.string() : (_path / name).string();
    }

    std::string Write(const std::string& name, const std::string& content) const {
        const std::string path = Path(name);
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

  private:
    std::filesystem::path _path;
};

}  // namespace x12test
