#pragma once
// One small chart of the trend window: one series against time, its own
// value axis with the unit in the title, and the time under the mouse.
#include <QChartView>
#include <QList>
#include <QPointF>

class QDateTimeAxis;
class QLineSeries;
class QValueAxis;

namespace app {

class TrendChart : public QChartView {
  Q_OBJECT
 public:
  explicit TrendChart(const QString& name, QWidget* parent = nullptr);

  // Points are (milliseconds since 1970 UTC, value); the time axis runs from
  // `fromMs` to `toMs`.
  void Show(const QList<QPointF>& points, qint64 fromMs, qint64 toMs, const QString& axisTitle);

  QLineSeries* series() const { return series_; }
  QValueAxis* valueAxis() const { return values_; }

 signals:
  // The time under the mouse, in milliseconds since 1970 UTC.
  void hovered(qint64 timeMs);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QLineSeries* series_;
  QDateTimeAxis* time_;
  QValueAxis* values_;
};

}  // namespace app
