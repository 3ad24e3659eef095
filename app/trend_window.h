#pragma once
// The trend window: the live values of the reading ticks ("Dynamic Reading"
// on the user screen, "Continuous Reading" on the maintenance screen) against
// time, one small chart per figure. It makes no exchange of its own: it shows
// the session's sample store, and repaints when a tick adds to it.
#include <QWidget>
#include <array>
#include <cstdint>

#include "trend/series.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace app {

class Session;
class TrendChart;

class TrendWindow : public QWidget {
  Q_OBJECT
 public:
  explicit TrendWindow(Session& session, QWidget* parent = nullptr);
  ~TrendWindow() override;

  // The window of `session`, made when there is none, shown and raised.
  static TrendWindow* Open(Session& session);

  // Shows the span that ends with the newest sample (or, paused, where it
  // stood), with the statistics of what is visible.
  void Refresh();

  Session& session() const { return session_; }

  QComboBox* Span = nullptr;
  QPushButton* Pause = nullptr;
  QPushButton* ExportCsv = nullptr;
  QPushButton* SavePicture = nullptr;
  std::array<TrendChart*, 4> Charts{};
  std::array<QLabel*, 4> Stats{};
  QLabel* UnderMouse = nullptr;
  QLabel* Status = nullptr;

 public slots:
  void Pause_Click();
  void ExportCsv_Click();
  void SavePicture_Click();

 private:
  void ShowUnderMouse(qint64 timeMs);
  int FlowUnit() const;
  QString UnitOf(trend::Series series) const;
  std::int64_t SpanMs() const;

  Session& session_;
  QWidget* charts_ = nullptr;
  bool paused_ = false;
  std::int64_t pausedEndMs_ = 0;
  // The samples shown: [first_, last_) of the store.
  std::size_t first_ = 0;
  std::size_t last_ = 0;
};

}  // namespace app
