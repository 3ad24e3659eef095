// The windows while the meter talks: during a block write against a simulated
// meter the window repaints and its status line counts the bytes, a click or
// a key meanwhile does nothing (not even afterwards), and a timer tick starts
// no exchange; a pause of the program's clock counts down the same way; the
// firmware update names its step and counts its pauses down.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>

#include "app/capture_screen.h"
#include "app/exchange_progress.h"
#include "app/frm_calibration.h"
#include "app/progress_strip.h"
#include "app/qt_clock.h"
#include "app/second_screen.h"
#include "config/message_keys.h"
#include "tests/app/main_screen_meter_fixture.h"

namespace {

using namespace std::chrono_literals;

struct Seen {
  QString text;
  int value;
  int maximum;
};

// Looks at a window's status line each time the event loop runs, as a paint
// would, and keeps each new sight; `act` runs after each look.
class Probe {
 public:
  explicit Probe(QWidget& window, std::function<void()> act = {}) : window_(window), act_(std::move(act)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      Look();
      if (act_) act_();
    });
    timer_.start(0);
  }

  std::vector<Seen> seen;

  bool Shown() const {
    const auto* strip = window_.findChild<QWidget*>(app::ProgressStrip::kName);
    return strip != nullptr && strip->isVisible();
  }
  std::vector<Seen> Starting(const QString& words) const {
    std::vector<Seen> found;
    std::copy_if(seen.begin(), seen.end(), std::back_inserter(found),
                 [&words](const Seen& s) { return s.text.startsWith(words); });
    return found;
  }
  // Whether `texts` were seen in this order, each at the start of a sight.
  bool SeenInOrder(const std::vector<QString>& texts) const {
    auto at = seen.begin();
    for (const auto& text : texts) {
      at = std::find_if(at, seen.end(), [&text](const Seen& s) { return s.text.startsWith(text); });
      if (at == seen.end()) return false;
    }
    return true;
  }

 private:
  void Look() {
    if (!Shown()) return;
    const auto* text = window_.findChild<QLabel*>(app::ProgressStrip::kTextName);
    const auto* bar = window_.findChild<QProgressBar*>(app::ProgressStrip::kBarName);
    Seen now{text->text(), bar->value(), bar->maximum()};
    if (seen.empty() || seen.back().text != now.text || seen.back().value != now.value) seen.push_back(now);
  }

  QWidget& window_;
  std::function<void()> act_;
  QTimer timer_;
};

void PostClick(QWidget* widget) {
  const QPointF at = QRectF(widget->rect()).center();
  for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QCoreApplication::postEvent(
        widget,
        new QMouseEvent(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
  }
}

class Painting : public ::testing::Test, public app::testing::MeterScreenTest {
 protected:
  Painting() {
    session.progress().SetPaintInterval(0ms);
    screen.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&screen));
  }
  ~Painting() override { screen.Timer->stop(); }

  // A reading tick that got through would send requests of its own.
  bool TickRequestsSent(std::size_t from) const {
    const auto all = Sent();
    return std::any_of(
        all.begin() + static_cast<std::ptrdiff_t>(from), all.end(), [](const std::string& frame) {
          return frame.rfind("FB ", 0) == 0 || frame.rfind("FC ", 0) == 0 || frame.rfind("F2 ", 0) == 0;
        });
  }
  std::size_t Asked(const char* key) const {
    return static_cast<std::size_t>(
        std::count_if(prompter.shown.begin(), prompter.shown.end(),
                      [&](const auto& m) { return m.text == session.LookupMessage(key); }));
  }

  app::MainScreen& s = screen;
};

TEST_F(Painting, ABlockWriteCountsItsBytesOnTheWindowAndTakesNoInputNorTick) {
  s.Lire_Click();
  const QString typed = s.Text1[11]->text();
  int ticksWhileBusy = 0;
  QObject::connect(s.Timer, &QTimer::timeout, [&] { ticksWhileBusy += session.Busy() ? 1 : 0; });
  bool interfered = false;
  Probe probe(s, [&] {
    if (interfered || !session.Busy()) return;
    const auto writing = probe.Starting("Writing the parameters");
    if (writing.empty() || writing.back().value < 20) return;
    interfered = true;
    // The user clicks, types, and a click comes posted; the reading timer runs.
    QTest::mouseClick(s.LectureContinu, Qt::LeftButton);
    QTest::keyClicks(s.Text1[11], "9");
    PostClick(s.Ecrire);
    s.Timer->start(0);
  });
  const std::size_t before = Sent().size();

  QTest::mouseClick(s.Ecrire, Qt::LeftButton);
  s.Timer->stop();
  QCoreApplication::processEvents();  // anything kept back would come now

  ASSERT_TRUE(interfered);
  EXPECT_FALSE(probe.Shown()) << "the status line goes with the exchange";
  EXPECT_EQ(prompter.shown.back().text, session.LookupMessage(config::keys::kParametersWrited));
  // Each byte in turn, with its count and the bar following it.
  const auto writing = probe.Starting("Writing the parameters: byte");
  ASSERT_GE(writing.size(), 20u);
  for (std::size_t i = 0; i < writing.size(); ++i) {
    EXPECT_EQ(writing[i].maximum, 185);
    EXPECT_EQ(writing[i].text, QString("Writing the parameters: byte %1 of 185").arg(writing[i].value));
    if (i > 0) {
      EXPECT_GT(writing[i].value, writing[i - 1].value);
    }
  }
  EXPECT_EQ(writing.back().value, 185);
  EXPECT_TRUE(
      probe.SeenInOrder({"Reading the parameters: byte 1 of 187", "Writing the parameters: byte 1 of 185",
                         "Checking the written parameters: byte 183 of 183", "Resetting the meter"}));
  // Nothing the user did reached the window.
  EXPECT_FALSE(s.LectureContinu->isChecked());
  EXPECT_EQ(s.Text1[11]->text(), typed);
  EXPECT_EQ(Asked(config::keys::kOldParametersOverwritten), 1u) << "the posted click started no second write";
  // The ticks came and did nothing: the meter got the write alone.
  EXPECT_GT(ticksWhileBusy, 0);
  EXPECT_FALSE(TickRequestsSent(before));
  EXPECT_EQ(Sent().size() - before, 187u + 185u + 183u + 1u);
}

TEST_F(Painting, APauseOfTheProgramsClockCountsDownAndTakesNoInputNorTick) {
  app::QtClock real;
  real.ShowPausesOn(&session.progress());
  bool interfered = false;
  Probe probe(s, [&] {
    if (interfered || !session.progress().Waiting()) return;
    interfered = true;
    QTest::mouseClick(s.LectureContinu, Qt::LeftButton);
    s.Timer->start(0);
  });
  const std::size_t before = Sent().size();

  real.pause(1500ms);
  s.Timer->stop();
  QCoreApplication::processEvents();

  ASSERT_TRUE(interfered);
  ASSERT_FALSE(probe.seen.empty());
  EXPECT_EQ(probe.seen.front().text, "Waiting for the meter, 2 s left");
  EXPECT_TRUE(probe.SeenInOrder({"Waiting for the meter, 2 s left", "Waiting for the meter, 1 s left"}));
  for (std::size_t i = 1; i < probe.seen.size(); ++i) {
    EXPECT_EQ(probe.seen[i].maximum, 1500);
    EXPECT_GE(probe.seen[i].value, probe.seen[i - 1].value);
  }
  EXPECT_FALSE(probe.Shown());
  EXPECT_FALSE(s.LectureContinu->isChecked());
  EXPECT_EQ(Sent().size(), before) << "no tick talked to the meter during the pause";
}

// The update of many meters pauses on its workers with the program's clock:
// there a pause waits, and shows nothing (a window touched from a worker
// brings the program down).
TEST_F(Painting, APauseOnAWorkerThreadWaitsWithoutTouchingTheWindow) {
  app::QtClock real;
  real.ShowPausesOn(&session.progress());
  Probe probe(s);
  QElapsedTimer elapsed;
  elapsed.start();
  std::thread worker([&] { real.pause(300ms); });
  worker.join();
  EXPECT_GE(elapsed.elapsed(), 300);
  QCoreApplication::processEvents();
  EXPECT_FALSE(probe.Shown());
  EXPECT_FALSE(session.progress().Waiting());
}

// --- The firmware update ---

// Test time that shows each second of a pause on the status line, as the
// program's clock does; the pause itself costs nothing.
class CountingClock : public platform::fakes::TestClock {
 public:
  void pause(std::chrono::milliseconds duration) override {
    for (auto left = duration; left.count() > 0; left -= 1000ms) progress->Pausing(left, duration, 0ms);
    progress->PauseOver();
    TestClock::pause(duration);
  }
  app::ExchangeProgress* progress = nullptr;
};

class UpdateProgress : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kId = 0x1A2B;

  UpdateProgress() {
    clock.progress = &session.progress();
    session.progress().SetPaintInterval(0ms);
    sim.add(kId);
    main.Form_Load();
    session.state.OnLoad = false;
    session.state.UsbId = static_cast<std::int32_t>(kId);
    session.state.connected = true;
    user = std::make_unique<app::SecondScreen>(session);
    session.userScreen = user.get();
    user->Form_Load();
  }
  ~UpdateProgress() override { session.userScreen = nullptr; }

  struct Application {
    Application() { app::testing::TheApplication(); }
  } application;
  app::testing::DataFolder data;
  ardv::testing::SimulatedDevices sim;
  platform::fakes::ScriptedPrompter prompter;
  CountingClock clock;
  platform::fakes::RecordingRunner runner;
  app::Session session{app::Environment{prompter, clock, runner, sim.link, data.path()}};
  app::MainScreen main{session};
  std::unique_ptr<app::SecondScreen> user;
};

TEST_F(UpdateProgress, TheUpdateNamesItsStepAndCountsItsPausesDown) {
  app::CaptureScreen window(session, *user);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  prompter.answers = {platform::Answer::Yes};
  prompter.paths = {data.HexFile()};
  Probe probe(window, [] {
    // The valve and size are left as they are.
    if (auto* dialog = qobject_cast<app::frmCalibration*>(QApplication::activeModalWidget()))
      dialog->Sortir->click();
  });

  QTest::mouseClick(window.CommandUpdate, Qt::LeftButton);

  ASSERT_EQ(runner.calls.size(), 1u);
  const QString dash = QString::fromUtf8(" \u2014 ");
  EXPECT_TRUE(probe.SeenInOrder({
      "Update, step 4 of 22: reading the meter" + dash + "Reading the parameters: byte 1 of 187",
      "Update, step 8 of 22: waiting for the new firmware" + dash + "4 s left",
      "Update, step 8 of 22: waiting for the new firmware" + dash + "3 s left",
      "Update, step 8 of 22: waiting for the new firmware" + dash + "1 s left",
      "Update, step 11 of 22: writing the settings back" + dash + "Writing the parameters: byte 1 of 185",
      "Update, step 11 of 22: writing the settings back" + dash +
          "Checking the written parameters: byte 1 of 183",
      "Update, step 12 of 22: waiting" + dash + "1 s left",
      "Update, steps 13 and 14 of 22: the factory values request" + dash + "Resetting the meter, 2 s left",
      "Update, step 15 of 22: waiting for the meter to restart" + dash + "3 s left",
      "Update, step 15 of 22: waiting for the meter to restart" + dash + "2 s left",
      "Update, step 17 of 22: waiting" + dash + "2 s left",
      "Update, steps 18 and 19 of 22: reading the meter" + dash + "Reading the parameters: byte 1 of 187",
      "Update, step 22 of 22: resetting the meter" + dash + "Resetting the meter, 2 s left",
      "Update, step 22 of 22: resetting the meter" + dash + "3 s left",
  })) <<
      [&probe] {
        QStringList texts;
        for (const auto& s : probe.seen) texts << s.text;
        return texts.join('\n').toStdString();
      }();
  EXPECT_FALSE(probe.Shown());
  // Once the update is over its step is no longer shown.
  const auto seen = probe.seen.size();
  user->Reread();
  ASSERT_GT(probe.seen.size(), seen);
  EXPECT_TRUE(probe.seen.back().text.startsWith("Reading")) << probe.seen.back().text.toStdString();
}

}  // namespace
