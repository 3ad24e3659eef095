#pragma once
// Keeps the user's clicks and keys away from the windows while the program
// talks to the meter. The program runs the event loop during an exchange so
// that its windows repaint; while the gate is closed, every mouse button,
// wheel, key and close-box event of that loop is dropped (not kept for
// later: a click on "Write Parameters" during a write must not start a
// second write once the first is over).
//
// The gate also remembers the window that took the user's last click or key,
// the window whose action an exchange belongs to.
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace app {

class InputGate : public QObject {
 public:
  // Watches the whole application.
  InputGate();

  // Closes the gate for its lifetime; closings nest.
  class Closed {
   public:
    explicit Closed(InputGate& gate) : gate_(gate) { ++gate_.closed_; }
    ~Closed() { --gate_.closed_; }
    Closed(const Closed&) = delete;
    Closed& operator=(const Closed&) = delete;

   private:
    InputGate& gate_;
  };

  // The window of the last click or key that went through, or null when it
  // is gone. A message box, a file dialog or a menu stands for the window it
  // belongs to.
  QWidget* LastWindow() const { return last_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Remember(QObject* watched);

  int closed_ = 0;
  QPointer<QWidget> last_;
};

}  // namespace app
