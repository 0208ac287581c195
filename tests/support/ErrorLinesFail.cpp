// Linked into every test program: a test fails on any "error:" log line that reached the log
// without a LogCapture of its own, so a broken reference can no longer pass unnoticed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace {

class ErrorLinesFail : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        errors_.clear();
        previous_ = vs::log::setSink([this](const std::string& line) {
            if (line.starts_with("error: ")) errors_.push_back(line);
            std::fprintf(stderr, "%s\n", line.c_str());  // still shown, as the game shows it
        });
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        vs::log::setSink(previous_);
        std::string all;
        for (const std::string& e : errors_) all += "\n  " + e;
        EXPECT_TRUE(errors_.empty()) << "error lines the test did not expect:" << all;
        errors_.clear();
    }

private:
    std::vector<std::string> errors_;
    vs::log::Sink previous_;
};

const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ErrorLinesFail);
    return true;
}();

}  // namespace
