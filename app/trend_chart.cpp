/*
 * Draws one series as a line over time and reports the time under the mouse. The constructor ties
 * the series and axes together once; after that each Show replaces the points and sets both
 * ranges.
 */
#include "app/trend_chart.h"

#include <QDateTime>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QMouseEvent>
#include <QValueAxis>
#include <algorithm>

namespace app {

TrendChart::TrendChart(const QString& name, QWidget* parent)
    : QChartView(parent), series_(new QLineSeries), time_(new QDateTimeAxis), values_(new QValueAxis) {
  setObjectName(name);
  setMouseTracking(true);
  setRenderHint(QPainter::Antialiasing);
  setMinimumHeight(130);
  auto* c = chart();
  c->legend()->hide();
  c->setMargins(QMargins(4, 4, 4, 4));
  // Thousands of points a second repaint: a plain pen keeps it cheap.
  series_->setPen(QPen(QColor(0, 90, 170), 1.5));
  c->addSeries(series_);
  time_->setFormat("hh:mm:ss");
  // Seven ticks make six steps, so a span of one minute is marked every 10 seconds.
  time_->setTickCount(7);
  c->addAxis(time_, Qt::AlignBottom);
  c->addAxis(values_, Qt::AlignLeft);
  // An axis can be attached only once it and the series are in the chart.
  series_->attachAxis(time_);
  series_->attachAxis(values_);
}

void TrendChart::Show(const QList<QPointF>& points, qint64 fromMs, qint64 toMs, const QString& axisTitle) {
  series_->replace(points);
  time_->setRange(QDateTime::fromMSecsSinceEpoch(fromMs), QDateTime::fromMSecsSinceEpoch(toMs));
  values_->setTitleText(axisTitle);
  // Without points, minmax_element would return end(), which must not be dereferenced.
  if (points.isEmpty()) {
    values_->setRange(0, 1);
    return;
  }
  const auto [low, high] = std::minmax_element(
      points.begin(), points.end(), [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
  double min = low->y();
  double max = high->y();
  // A steady value sits in the middle of a band, not on the frame.
  const double margin = max > min ? (max - min) * 0.08 : std::max(1.0, std::abs(max) * 0.05);
  // Values from 10 to 20 get 9.2 to 20.8, a steady 100 gets 95 to 105, and a steady 3 gets 2 to 4.
  values_->setRange(min - margin, max + margin);
  values_->applyNiceNumbers();
}

void TrendChart::mouseMoveEvent(QMouseEvent* event) {
  QChartView::mouseMoveEvent(event);
  const QPointF inChart =
      chart()->mapToValue(chart()->mapFromScene(mapToScene(event->position().toPoint())), series_);
  emit hovered(static_cast<qint64>(inChart.x()));
}

}  // namespace app
