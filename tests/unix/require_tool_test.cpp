// A missing tool must fail a test under CI and skip it, with its name,
// anywhere else: a CI run that skips the terminal tests must not pass.
#include "tests/support/require_tool.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets or removes CI for one test, and puts back what was there.
class CiSetting {
 public:
  explicit CiSetting(const char* value) {
    if (const char* old = std::getenv("CI")) old_ = old;
    if (value != nullptr) {
      setenv("CI", value, 1);
    } else {
      unsetenv("CI");
    }
  }
  ~CiSetting() {
    if (old_) {
      setenv("CI", old_->c_str(), 1);
    } else {
      unsetenv("CI");
    }
  }
  CiSetting(const CiSetting&) = delete;
  CiSetting& operator=(const CiSetting&) = delete;

 private:
  std::optional<std::string> old_;
};

bool reachedTheEnd = false;

void NeedsAMissingTool() {
  reachedTheEnd = false;
  KW_REQUIRE_TOOL(false, "frobnicator");
  reachedTheEnd = true;
}

void NeedsAPresentTool() {
  reachedTheEnd = false;
  KW_REQUIRE_TOOL(true, "frobnicator");
  reachedTheEnd = true;
}

// The one result KW_REQUIRE_TOOL reports for a missing tool, caught before it
// reaches this test.
testing::TestPartResult ResultOfAMissingTool() {
  testing::TestPartResultArray results;
  {
    testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    NeedsAMissingTool();
  }
  EXPECT_EQ(results.size(), 1);
  return results.GetTestPartResult(0);
}

TEST(RequireTool, AMissingToolFailsUnderCi) {
  for (const char* ci : {"1", "true", "yes"}) {
    CiSetting setting(ci);
    testing::TestPartResult result = ResultOfAMissingTool();
    EXPECT_TRUE(result.fatally_failed()) << "CI=" << ci;
    EXPECT_NE(std::string(result.message()).find("frobnicator is missing; CI is set"), std::string::npos)
        << result.message();
    EXPECT_FALSE(reachedTheEnd);
  }
}

TEST(RequireTool, AMissingToolSkipsWithItsNameElsewhere) {
  for (const char* ci : {static_cast<const char*>(nullptr), ""}) {
    CiSetting setting(ci);
    testing::TestPartResult result = ResultOfAMissingTool();
    EXPECT_TRUE(result.skipped()) << "CI=" << (ci ? ci : "(unset)");
    EXPECT_NE(std::string(result.message()).find("frobnicator is missing"), std::string::npos)
        << result.message();
    EXPECT_FALSE(reachedTheEnd);
  }
}

TEST(RequireTool, APresentToolLetsTheTestRun) {
  for (const char* ci : {static_cast<const char*>(nullptr), "1"}) {
    CiSetting setting(ci);
    NeedsAPresentTool();
    EXPECT_TRUE(reachedTheEnd);
  }
}

}  // namespace
