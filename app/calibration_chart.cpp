/*
 * Builds one chart with two line series that share a pair of value axes, all made in the
 * constructor and owned through the chart. The methods then set ranges, empty a series by index
 * and append points. AddPoint leaves the axes alone, so a point outside the ranges last set is not
 * in view.
 */
#include "app/calibration_chart.h"

#include <QChart>
#include <QLineSeries>
#include <QValueAxis>

namespace app {

CalibrationChart::CalibrationChart(QWidget* parent) : QChartView(parent) {
  auto* chart = new QChart;
  chart->legend()->hide();
  chart->setMargins(QMargins(4, 4, 4, 4));
  vertical_ = new QValueAxis(chart);
  horizontal_ = new QValueAxis(chart);
  chart->addAxis(horizontal_, Qt::AlignBottom);
  chart->addAxis(vertical_, Qt::AlignLeft);
  // A series can be attached only to axes of the chart it already belongs to, so addAxis and
  // addSeries come before attachAxis.
  for (auto*& series : series_) {
    series = new QLineSeries(chart);
    series->setPointsVisible(true);
    chart->addSeries(series);
    series->attachAxis(horizontal_);
    series->attachAxis(vertical_);
  }
  setChart(chart);
  setRenderHint(QPainter::Antialiasing);
}

void CalibrationChart::Prepare() {
  SetVerticalAxis(4, 20, QString(), false);
  SetHorizontalAxis(4, 20);
  setVisible(true);
}

void CalibrationChart::SetVerticalAxis(double min, double max, const QString& title, bool turned) {
  vertical_->setRange(min, max);
  vertical_->setTitleText(title);
  // A value axis on the left draws its title turned by 90 degrees; an unturned
  // title is left empty until the first reading names the unit.
  turned_ = turned;
}

void CalibrationChart::SetHorizontalAxis(double min, double max) {
  horizontal_->setRange(min, max);
}

void CalibrationChart::Clear(int series) {
  series_[series]->clear();
}

// The colour belongs to the whole line, so each call also recolours the points already there. The
// index must be 0 or 1.
void CalibrationChart::AddPoint(int series, double x, double y, const QColor& colour) {
  QLineSeries* line = series_[series];
  line->setColor(colour);
  line->append(x, y);
}

}  // namespace app
