#pragma once
// TChart1, the chart of the calibration curve: flow (vertical) against input
// frequency (horizontal), two line series for the two segments of the curve.
#include <QChartView>
#include <QColor>

class QLineSeries;
class QValueAxis;

namespace app {

class CalibrationChart : public QChartView {
  Q_OBJECT
 public:
  explicit CalibrationChart(QWidget* parent = nullptr);

  // Both axes from 4 to 20 with an unturned, empty title, before any reading.
  void Prepare();
  void SetVerticalAxis(double min, double max, const QString& title, bool turned);
  void SetHorizontalAxis(double min, double max);
  void Clear(int series);
  void AddPoint(int series, double x, double y, const QColor& colour);

  QValueAxis* verticalAxis() const { return vertical_; }
  QValueAxis* horizontalAxis() const { return horizontal_; }
  QLineSeries* series(int index) const { return series_[index]; }
  bool verticalTitleTurned() const { return turned_; }

 private:
  QValueAxis* vertical_;
  QValueAxis* horizontal_;
  QLineSeries* series_[2];
  bool turned_ = false;
};

}  // namespace app
