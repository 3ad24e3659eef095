// The trend against a simulated Dorvane: what the reading ticks record (and
// what they do not), the window over the recorded samples, the CSV export and
// the picture, and a meter that stops answering.
#include <gtest/gtest.h>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>

#include "app/trend_chart.h"
#include "app/trend_window.h"
#include "config/message_keys.h"
#include "tests/app/user_screen_fixture.h"

namespace {

using app::testing::UserScreenTest;

// Adds the reading helpers and a scratch folder of its own for exported files, apart from the data
// folder.
class TrendTest : public ::testing::Test, public UserScreenTest {
 protected:
  // "Dynamic Reading" ticked, then `ticks` more timer ticks.
  void Read(int ticks) {
    // Ticking the box already takes one reading, so `Read(n)` leaves n + 1 samples: `Read(2)`
    // gives 3. The ticks are called directly, so no test waits for the timer.
    auto& user = User();
    user.DynamicReading->setChecked(true);
    for (int i = 0; i < ticks; ++i) user.Timer_Timer();
  }
  // Opens the window through the menu and then finds it by type among the top-level windows. It
  // returns a reference, so finding none has to throw.
  app::TrendWindow& Window() {
    User().findChild<QAction*>("mnuTrend")->trigger();
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* window = qobject_cast<app::TrendWindow*>(top)) return *window;
    }
    throw std::runtime_error("no trend window");
  }
  platform::fakes::ScratchFolder out{"dorvane-trend-out"};
};

TEST_F(TrendTest, DynamicReadingTicksRecordEveryFigureAndAReadRecordsNothing) {
  Read(2);
  const auto& store = session.trend;
  ASSERT_EQ(store.Size(), 3u);
  for (std::size_t i = 0; i < store.Size(); ++i) {
    const auto& s = store.At(i);
    EXPECT_TRUE(trend::Measured(s.frequencyHz) && trend::Measured(s.flow) && trend::Measured(s.currentMa) &&
                trend::Measured(s.volume));
    // Each sample keeps the unit its flow was read in.
    EXPECT_EQ(s.flowUnit, User().ComboUnites->currentIndex());
  }
  EXPECT_GT(store.Newest().currentMa, 4.0f);
  User().Lire_Click();  // "Read Parameters" is no tick
  EXPECT_EQ(store.Size(), 3u);
}

// The maintenance screen's reading has no flow or volume. Those figures must be marked as not
// measured, not stored as 0.
TEST_F(TrendTest, ContinuousReadingRecordsFrequencyAndOutputOnly) {
  auto& main = Screen();
  User();
  main.LectureContinu->setChecked(true);
  main.Timer_Timer();
  // One sample from ticking the box and one from the timer tick.
  ASSERT_EQ(session.trend.Size(), 2u);
  const auto& s = session.trend.Newest();
  EXPECT_TRUE(trend::Measured(s.frequencyHz) && trend::Measured(s.currentMa));
  EXPECT_FALSE(trend::Measured(s.flow) || trend::Measured(s.volume));
  main.LectureContinu->setChecked(false);
}

// The failed tick unticks the box and adds no sample: the two from `Read(1)` remain.
TEST_F(TrendTest, SilentMeterRecordsNothing) {
  Read(1);
  sim.service().setSilent(kId, true);
  User().Timer_Timer();
  EXPECT_FALSE(User().DynamicReading->isChecked());
  EXPECT_EQ(session.trend.Size(), 2u);
}

TEST_F(TrendTest, WindowShowsEachSeriesWithItsStatisticsAndFollowsTheTicks) {
  Read(2);
  auto& window = Window();
  for (std::size_t k = 0; k < window.Charts.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(window.Charts[k]->series()->count(), 3);
    EXPECT_TRUE(window.Stats[k]->text().contains("mean")) << window.Stats[k]->text().toStdString();
  }
  // Index 1 is the flow, so its statistics name the unit selected on the screen.
  EXPECT_TRUE(window.Stats[1]->text().contains(User().ComboUnites->currentText()));
  User().Timer_Timer();
  EXPECT_EQ(window.Charts[0]->series()->count(), 4);

  // Paused, the view stays; resumed, it catches up.
  window.Pause->click();
  EXPECT_EQ(window.Pause->text(), "Resume");
  // Samples are still recorded during a pause. The chart stays at 4 points while the store reaches
  // 5, and resuming shows all 5.
  User().Timer_Timer();
  EXPECT_EQ(window.Charts[0]->series()->count(), 4);
  window.Pause->click();
  EXPECT_EQ(window.Charts[0]->series()->count(), 5);
  window.close();
}

TEST_F(TrendTest, ExportWritesOneRowPerTickAndAPicture) {
  Read(3);
  auto& window = Window();
  const auto csv = out.path() / "trend.csv";
  prompter.paths = {csv.string()};
  window.ExportCsv->click();
  const auto text = platform::fakes::ReadAll(csv);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);  // header and four ticks
  // `rfind` with position 0 can match only at the start, so this checks the header's beginning.
  // The unit after "Flow (" is left open.
  EXPECT_EQ(text.rfind("Time (UTC),Frequency Average (Hz),Flow (", 0), 0u);

  const auto png = out.path() / "trend.png";
  prompter.paths = {png.string()};
  window.SavePicture->click();
  // A PNG file starts with one non-text byte, followed by these three letters.
  EXPECT_EQ(platform::fakes::ReadAll(png).substr(1, 3), "PNG");

  // A folder that is not there: said, nothing written.
  prompter.paths = {(out.path() / "gone" / "trend.csv").string()};
  window.ExportCsv->click();
  EXPECT_TRUE(WasShown(config::keys::kTrendNotWritten));
  // The export must not create the missing folder either.
  EXPECT_FALSE(std::filesystem::exists(out.path() / "gone"));
  window.close();
}

}  // namespace
