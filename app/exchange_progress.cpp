/*
 * Turns operation reports and pause slices into one status line and short runs of the event loop.
 * Report keeps the latest step and Pausing the time left; Words joins them with the stage text. An
 * operation and a pause can overlap, so whichever ends last takes the strip down. During a tick no
 * strip is brought up and user input is left out of the event run; otherwise the gate is closed
 * for just as long as the events run.
 */
#include "app/exchange_progress.h"

#include <QApplication>
#include <QWidget>

#include "app/event_wait.h"
#include "app/progress_strip.h"

namespace app {
namespace {

using std::chrono::milliseconds;

constexpr const char* kWaiting = "Waiting for the meter";

bool Showable(const QWidget* window) {
  return window != nullptr && window->isVisible();
}

// Rounds up, so that the count reaches 0 only when no time is left: 1000 ms gives 1, 1001 ms gives
// 2.
long long SecondsLeft(milliseconds left) {
  return (left.count() + 999) / 1000;
}

}  // namespace

ExchangeProgress::ExchangeProgress(std::function<QWidget*()> fallback) : fallback_(std::move(fallback)) {
  sincePaint_.start();
}

ExchangeProgress::~ExchangeProgress() = default;

void ExchangeProgress::Report(const meter::OperationProgress& progress) {
  if (progress.step == meter::ProgressStep::Ended) {
    operating_ = false;
    step_ = progress;
    // In a pause the strip stays up for the countdown, and PauseOver hides it.
    if (!pausing_) HideStrip();
    return;
  }
  const bool starting = !operating_;
  operating_ = true;
  step_ = progress;
  // The interval counts from the start of the exchange, so a quiet one that is shorter does not
  // run the event loop from here.
  if (starting) sincePaint_.restart();
  // The status line comes at once when a person started the exchange; after
  // that the windows paint at most every interval.
  const bool due = (starting && !Quiet()) || sincePaint_.elapsed() >= interval_.count();
  // The step is stored by now, so a skipped report loses nothing: the next paint shows the newest
  // one.
  if (!due) return;
  if (!Quiet()) ShowStrip();
  LetPaint(milliseconds(0));
}

void ExchangeProgress::Pausing(milliseconds left, milliseconds total, milliseconds slice) {
  pausing_ = true;
  left_ = left;
  total_ = total;
  if (!Quiet()) ShowStrip();
  LetPaint(slice);
}

void ExchangeProgress::PauseOver() {
  pausing_ = false;
  if (!operating_) HideStrip();
}

QWidget* ExchangeProgress::Owner() const {
  if (Showable(gate_.LastWindow())) return gate_.LastWindow();
  QWidget* fallback = fallback_ ? fallback_() : nullptr;
  return Showable(fallback) ? fallback : nullptr;
}

QString ExchangeProgress::Words() const {
  std::string words;
  if (pausing_) {
    // With 2100 ms left and neither operation nor stage, the line reads "Waiting for the meter, 3
    // s left"; a stage takes the place of the waiting words.
    words = operating_ ? meter::Describe(step_) : stage_.empty() ? kWaiting : "";
    if (!words.empty()) words += ", ";
    words += std::to_string(SecondsLeft(left_)) + " s left";
  } else {
    words = meter::Describe(step_);
  }
  if (!stage_.empty()) words = stage_ + (words.empty() ? "" : " \u2014 " + words);
  return QString::fromStdString(words);
}

void ExchangeProgress::ShowStrip() {
  // The owner is looked up only when there is no strip, so the line stays on one window for the
  // whole exchange.
  if (strip_ == nullptr) {
    QWidget* owner = Owner();
    if (owner == nullptr) return;
    strip_ = ProgressStrip::Of(owner);
  }
  // The strip gets the time gone by, not the time left: 2000 of 5000 ms left is shown as 3000 of
  // 5000.
  if (pausing_) {
    const auto total = static_cast<int>(total_.count());
    strip_->Show(Words(), total - static_cast<int>(left_.count()), total);
  } else {
    strip_->Show(Words(), step_.done, step_.total);
  }
}

void ExchangeProgress::HideStrip() {
  if (strip_ != nullptr) strip_->hide();
  // The next exchange may belong to another window.
  strip_ = nullptr;
}

void ExchangeProgress::LetPaint(milliseconds wait) {
  sincePaint_.restart();
  if (Quiet()) {
    RunEventsFor(wait, QEventLoop::ExcludeUserInputEvents);
    return;
  }
  InputGate::Closed closed(gate_);
  RunEventsFor(wait, QEventLoop::AllEvents);
}

}  // namespace app
