/*
 * Shows the session's stored samples as four charts with a line of statistics under each, over a
 * span the user can change, pause, export or save as a picture. Refresh is the centre: a new
 * sample, another span, Pause and Open all lead to it, and it works out the index range [first_,
 * last_) that ShowUnderMouse later searches. The session owns the samples and calls back through
 * trendRecorded, set in the constructor and cleared in the destructor.
 */
#include "app/trend_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include "app/session.h"
#include "app/trend_chart.h"
#include "config/message_keys.h"
#include "trend/csv_export.h"

namespace app {
namespace {

using trend::Series;

struct SeriesLook {
  const char* name;     // object name of its chart
  const char* caption;  // as the screens caption the figure
};
// IndexOf uses the numeric value of a Series as an index here and into Charts and Stats, so the
// rows must stand in the order of those values. A further series needs a row here and a larger
// size for all three arrays.
constexpr std::array<SeriesLook, 4> kLooks = {{{"ChartFrequency", "Frequency Average"},
                                               {"ChartFlow", "Flow"},
                                               {"ChartOutput", "4/20 mA Output"},
                                               {"ChartVolume", "Volume"}}};

constexpr std::array<int, 4> kSpanMinutes = {1, 5, 15, 60};

// Two decimals with the separator of the user's locale: 3.14159 reads 3.14 or 3,14.
QString Number(double value) {
  return QLocale().toString(value, 'f', 2);
}

std::size_t IndexOf(Series series) {
  return static_cast<std::size_t>(series);
}

}  // namespace

TrendWindow::TrendWindow(Session& session, QWidget* parent) : QWidget(parent, Qt::Window), session_(session) {
  setObjectName("TrendWindow");
  setWindowTitle("Trend");
  Span = new QComboBox(this);
  Span->setObjectName("Span");
  // The minutes go in as item data as well, which is what SpanMs reads; the visible text is free
  // to change.
  for (int minutes : kSpanMinutes) Span->addItem(QString("%1 min").arg(minutes), minutes);
  Pause = new QPushButton("Pause", this);
  Pause->setObjectName("Pause");
  ExportCsv = new QPushButton("Export CSV…", this);
  ExportCsv->setObjectName("ExportCsv");
  SavePicture = new QPushButton("Save Picture…", this);
  SavePicture->setObjectName("SavePicture");
  auto* controls = new QHBoxLayout;
  controls->addWidget(new QLabel("Time window", this));
  controls->addWidget(Span);
  controls->addWidget(Pause);
  controls->addStretch();
  controls->addWidget(ExportCsv);
  controls->addWidget(SavePicture);

  // The charts and their statistics have a container of their own so that SavePicture_Click can
  // grab them without the buttons and status lines.
  charts_ = new QWidget(this);
  auto* stack = new QVBoxLayout(charts_);
  stack->setContentsMargins(0, 0, 0, 0);
  for (std::size_t i = 0; i < kLooks.size(); ++i) {
    Charts[i] = new TrendChart(kLooks[i].name, charts_);
    Stats[i] = new QLabel(charts_);
    Stats[i]->setObjectName(QString(kLooks[i].name) + "Stats");
    stack->addWidget(Charts[i], 1);
    stack->addWidget(Stats[i]);
    connect(Charts[i], &TrendChart::hovered, this, &TrendWindow::ShowUnderMouse);
  }
  UnderMouse = new QLabel(this);
  UnderMouse->setObjectName("UnderMouse");
  Status = new QLabel(this);
  Status->setObjectName("Status");

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(controls);
  layout->addWidget(charts_, 1);
  layout->addWidget(UnderMouse);
  layout->addWidget(Status);
  resize(760, 820);

  // Connected only after the box is filled and the charts exist: adding the first item changes the
  // index, and Refresh uses all the charts and labels.
  connect(Span, &QComboBox::currentIndexChanged, this, &TrendWindow::Refresh);
  connect(Pause, &QPushButton::clicked, this, &TrendWindow::Pause_Click);
  connect(ExportCsv, &QPushButton::clicked, this, &TrendWindow::ExportCsv_Click);
  connect(SavePicture, &QPushButton::clicked, this, &TrendWindow::SavePicture_Click);
  // The session has a single callback, so a second window on the same session would take it over
  // from the first; Open avoids that by reusing the window. A hidden window skips the work and
  // catches up through the Refresh in Open.
  session_.trendRecorded = [this] {
    if (isVisible()) Refresh();
  };
}

TrendWindow::~TrendWindow() {
  // The callback holds this window's pointer, and the next recorded sample would otherwise call
  // into a destroyed object.
  session_.trendRecorded = {};
}

// Looks through the top-level widgets instead of keeping a pointer, so nothing is left dangling
// when a closed window deletes itself. For the same reason the caller must not keep the returned
// pointer past the closing of the window.
TrendWindow* TrendWindow::Open(Session& session) {
  TrendWindow* window = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* existing = qobject_cast<TrendWindow*>(top);
    if (existing && &existing->session() == &session) window = existing;
  }
  if (!window) {
    window = new TrendWindow(session);
    window->setAttribute(Qt::WA_DeleteOnClose);
  }
  window->Refresh();
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

std::int64_t TrendWindow::SpanMs() const {
  // Widened before the product is taken; 5 minutes give 300000.
  return static_cast<std::int64_t>(Span->currentData().toInt()) * 60000;
}

int TrendWindow::FlowUnit() const {
  return session_.state.Code_Unite_Second;
}

QString TrendWindow::UnitOf(Series series) const {
  const auto& store = session_.store;
  switch (series) {
    case Series::FrequencyAverage:
      return "Hz";
    case Series::OutputCurrent:
      return "mA";
    case Series::Flow:
      // The same unit code picks the entry in both lists, so flow and volume change units
      // together.
      return QString::fromStdString(store.Entry("ComboUnites", FlowUnit()));
    case Series::Volume:
      return QString::fromStdString(store.Entry("ComboVolume", FlowUnit()));
  }
  return {};
}

void TrendWindow::Refresh() {
  const auto& store = session_.trend;
  // The span ends at the newest sample, not at the present time, so the picture stands still when
  // no samples arrive. The clock serves only while the store is empty.
  const std::int64_t end =
      paused_ ? pausedEndMs_ : (store.Empty() ? QDateTime::currentMSecsSinceEpoch() : store.Newest().timeMs);
  const std::int64_t from = end - SpanMs();
  // With the newest sample at 600000 ms and a span of 5 minutes, this asks for 300000 to 600000.
  // The range is recomputed on each call, paused or not, so the indices fit the store as it is
  // now.
  const auto range = store.SpanOf(from, end);
  first_ = range.first;
  last_ = range.last;
  for (Series series : trend::kAllSeries) {
    const std::size_t k = IndexOf(series);
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(last_ - first_));
    for (std::size_t i = first_; i < last_; ++i) {
      const float value = trend::ValueOf(store.At(i), series, FlowUnit());
      // A sample without a measured value for this figure adds no point, and the line runs
      // straight between its neighbours.
      if (trend::Measured(value)) points.append(QPointF(static_cast<double>(store.At(i).timeMs), value));
    }
    // The axis has room for the unit only; the line below names the figure.
    const QString title = QString("%1 (%2)").arg(kLooks[k].caption, UnitOf(series));
    Charts[k]->Show(points, from, end, UnitOf(series));
    // Takes the same range and unit as the points, so the figures describe what the chart shows.
    // An empty result means there is nothing to count.
    const auto stats = trend::StatsOf(store, first_, last_, series, FlowUnit());
    Stats[k]->setText(stats ? QString("%1: min %2   mean %3   max %4   (%5 samples)")
                                  .arg(title, Number(stats->min), Number(stats->mean), Number(stats->max))
                                  .arg(stats->count)
                            : QString("%1: no samples").arg(title));
  }
}

void TrendWindow::ShowUnderMouse(qint64 timeMs) {
  const auto& store = session_.trend;
  const std::size_t i = store.Nearest(timeMs, first_, last_);
  // An index at or past last_ stands for no sample, as with an empty span; At must not be called
  // with it.
  if (i >= last_) {
    UnderMouse->clear();
    return;
  }
  const trend::Sample& sample = store.At(i);
  QStringList parts{QDateTime::fromMSecsSinceEpoch(sample.timeMs).toString("hh:mm:ss")};
  for (Series series : trend::kAllSeries) {
    const float value = trend::ValueOf(sample, series, FlowUnit());
    // A figure that was not measured is left out of the line rather than shown as a number.
    if (!trend::Measured(value)) continue;
    parts << QString("%1 %2 %3").arg(kLooks[IndexOf(series)].caption, Number(value), UnitOf(series));
  }
  UnderMouse->setText(parts.join("   "));
}

void TrendWindow::Pause_Click() {
  paused_ = !paused_;
  const auto& store = session_.trend;
  // Taken on both clicks but used only while paused_ is set. It must be in place before Refresh,
  // which reads it to freeze the span; on Resume, Refresh goes back to the newest sample.
  pausedEndMs_ = store.Empty() ? QDateTime::currentMSecsSinceEpoch() : store.Newest().timeMs;
  Pause->setText(paused_ ? "Resume" : "Pause");
  Refresh();
}

void TrendWindow::ExportCsv_Click() {
  const QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
  const auto path = session_.prompter().saveFile(
      {"Export CSV", "CSV files (*.csv)|*.csv", "", ("trend-" + stamp + ".csv").toStdString()});
  if (!path) return;
  const trend::CsvUnits units{FlowUnit(), UnitOf(Series::Flow).toStdString(),
                              UnitOf(Series::Volume).toStdString()};
  // Writes the whole store, not just the visible span, which is why the status line counts Size()
  // rows.
  if (!trend::ExportCsv(session_.trend, units, *path)) {
    session_.Say(session_.LookupMessage(config::keys::kTrendNotWritten), kAppTitle, platform::Icon::Warning);
    return;
  }
  Status->setText(
      QString("%1 rows written to %2").arg(session_.trend.Size()).arg(QString::fromStdString(*path)));
}

void TrendWindow::SavePicture_Click() {
  const QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
  const auto path = session_.prompter().saveFile(
      {"Save Picture", "PNG images (*.png)|*.png", "", ("trend-" + stamp + ".png").toStdString()});
  if (!path) return;
  // QSaveFile writes beside the target and renames: no half-written picture.
  QSaveFile file(QString::fromStdString(*path));
  // The chain stops at the first failure. Without a commit, QSaveFile drops what was written and
  // leaves an existing file at the target as it was.
  const bool saved = file.open(QIODevice::WriteOnly) && charts_->grab().save(&file, "PNG") && file.commit();
  if (!saved) {
    session_.Say(session_.LookupMessage(config::keys::kPictureNotSaved), kAppTitle, platform::Icon::Warning);
    return;
  }
  Status->setText(QString("Picture written to %1").arg(QString::fromStdString(*path)));
}

}  // namespace app
