// A test fixture that gives each test a scratch folder (removed afterwards)
// and runs a built tool from NOTIFIER_TOOLS_DIR with its streams passed
// through files there.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/tool_run.h"

class ToolFolderTest : public ::testing::Test {
 protected:
  explicit ToolFolderTest(std::string Tool) : Tool_(std::move(Tool)) {}

  void SetUp() override {
    const auto *Info = ::testing::UnitTest::GetInstance()->current_test_info();
    Dir_ = std::filesystem::temp_directory_path() /
           (std::string(Info->test_suite_name()) + "_" + Info->name() + "_" +
            std::to_string(::getpid()));
    std::filesystem::remove_all(Dir_);
    std::filesystem::create_directories(Dir_);
  }
  void TearDown() override { std::filesystem::remove_all(Dir_); }

  ToolRun Run(const std::vector<std::string> &Arguments, const std::string &Input = "") {
    return RunTool(Dir_, std::string(NOTIFIER_TOOLS_DIR) + "/" + Tool_, Arguments, Input);
  }

  std::filesystem::path Dir_;

 private:
  std::string Tool_;
};
