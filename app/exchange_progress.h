#pragma once
// Keeps the windows painting while the program talks to the meter, and shows
// how far it has got. Every exchange is synchronous on the window thread; the
// operations report each byte and the program's clock reports each slice of
// a pause, and at those moments this lets the event loop run: the windows
// repaint, and the status line on the window whose action it is shows the
// step with its count of bytes or seconds. The user's clicks and keys are
// dropped meanwhile (InputGate), and no timer tick starts an exchange (the
// link is held, and Session::ConnectTick also waits out a pause).
//
// The reading ticks of "Dynamic Reading" and "Continuous Reading" let the
// windows paint too, but show no status line and keep the user's input for
// after the tick, as it was before.
#include <QElapsedTimer>
#include <QPointer>
#include <chrono>
#include <functional>
#include <string>

#include "app/input_gate.h"
#include "meter/operation_progress.h"

class QWidget;

namespace app {

class ProgressStrip;

class ExchangeProgress {
 public:
  // `fallback`: the window to show on when the window of the user's last
  // click is gone (a start-up read, a tick).
  explicit ExchangeProgress(std::function<QWidget*()> fallback);
  ~ExchangeProgress();
  ExchangeProgress(const ExchangeProgress&) = delete;
  ExchangeProgress& operator=(const ExchangeProgress&) = delete;

  // From the operations, as they go.
  void Report(const meter::OperationProgress& progress);
  // From the program's clock: a fixed pause of `total` has `left` to go.
  // Shows it and runs the event loop for `slice`.
  void Pausing(std::chrono::milliseconds left, std::chrono::milliseconds total,
               std::chrono::milliseconds slice);
  void PauseOver();
  // A fixed pause is under way.
  bool Waiting() const { return pausing_; }

  // The step of a longer action, shown in front of what the operations report.
  class Stage {
   public:
    Stage(ExchangeProgress& progress, std::string words) : progress_(progress) { Set(std::move(words)); }
    ~Stage() { progress_.stage_.clear(); }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;
    void Set(std::string words) { progress_.stage_ = std::move(words); }

   private:
    ExchangeProgress& progress_;
  };

  // A reading tick runs for its lifetime.
  class Tick {
   public:
    explicit Tick(ExchangeProgress& progress) : progress_(progress) { ++progress_.ticks_; }
    ~Tick() { --progress_.ticks_; }
    Tick(const Tick&) = delete;
    Tick& operator=(const Tick&) = delete;

   private:
    ExchangeProgress& progress_;
  };

  // How often the windows get to paint during an exchange; at most every
  // 50 ms by default, so that a fast exchange is not slowed down by painting.
  void SetPaintInterval(std::chrono::milliseconds interval) { interval_ = interval; }

 private:
  bool Quiet() const { return ticks_ > 0; }
  QWidget* Owner() const;
  void ShowStrip();
  void HideStrip();
  QString Words() const;
  // Lets the windows paint, waiting up to `wait` for events.
  void LetPaint(std::chrono::milliseconds wait);

  std::function<QWidget*()> fallback_;
  InputGate gate_;
  QPointer<ProgressStrip> strip_;
  QElapsedTimer sincePaint_;
  std::chrono::milliseconds interval_{50};
  meter::OperationProgress step_;
  bool operating_ = false;
  bool pausing_ = false;
  std::chrono::milliseconds left_{0};
  std::chrono::milliseconds total_{0};
  std::string stage_;
  int ticks_ = 0;
};

}  // namespace app
