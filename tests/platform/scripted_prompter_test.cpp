/*
 * Checks the two fakes on their own: the prompter uses up its queued answers before it falls back
 * to the first button, and the clock turns a pause into elapsed time.
 */
#include "platform/testing/scripted_prompter.h"
#include "platform/testing/test_clock.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(ScriptedPrompter, AnswersFromScriptThenWithFirstButton) {
  fakes::ScriptedPrompter prompter;
  prompter.answers = {Answer::No};
  EXPECT_EQ(prompter.show({"Sure?", "", Icon::Question, Buttons::YesNo}), Answer::No);
  EXPECT_EQ(prompter.show({"Sure?", "", Icon::Question, Buttons::YesNo}), Answer::Yes);
  EXPECT_EQ(prompter.show({"Done", "", Icon::Information, Buttons::Ok}), Answer::Ok);
  ASSERT_EQ(prompter.shown.size(), 3u);
  EXPECT_FALSE(prompter.openFile({}).has_value());
}

TEST(TestClock, PausesMoveTimeAndAreRecorded) {
  fakes::TestClock clock;
  clock.setWallTime(1000);
  clock.pause(std::chrono::milliseconds(2000));
  EXPECT_EQ(clock.monotonic().count(), 2000);
  // Wall time counts in seconds: 1000 plus a pause of 2000 ms gives 1002.
  EXPECT_EQ(clock.wallTime(), 1002);
  ASSERT_EQ(clock.pauses.size(), 1u);
}
