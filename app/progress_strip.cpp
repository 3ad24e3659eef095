/*
 * Keeps a single strip per window, found again by object name among its direct children and owned
 * by it as parent. Each Show updates the text and bar, then places the strip again; hiding it
 * afterwards is left to the caller.
 */
#include "app/progress_strip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace app {

ProgressStrip* ProgressStrip::Of(QWidget* window) {
  if (auto* strip = window->findChild<ProgressStrip*>(kName, Qt::FindDirectChildrenOnly)) return strip;
  return new ProgressStrip(window);
}

ProgressStrip::ProgressStrip(QWidget* window)
    : QFrame(window), text_(new QLabel(this)), bar_(new QProgressBar(this)) {
  setObjectName(kName);
  text_->setObjectName(kTextName);
  bar_->setObjectName(kBarName);
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  bar_->setTextVisible(false);
  bar_->setMaximumWidth(120);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 2, 6, 2);
  layout->addWidget(text_, 1);
  layout->addWidget(bar_);
  hide();
}

void ProgressStrip::Show(const QString& text, int done, int total) {
  text_->setText(text);
  // A total of 0 makes the range 0 to 0, which QProgressBar draws as a busy indicator.
  bar_->setRange(0, total);
  bar_->setValue(total > 0 ? done : 0);
  FitToWindow();
  if (!isVisible()) show();
  raise();
}

QString ProgressStrip::Text() const {
  return text_->text();
}

// In a 400 by 300 window, a strip 24 high lands at y 276. A resize is followed only at the next
// Show.
void ProgressStrip::FitToWindow() {
  const QWidget* window = parentWidget();
  const int height = sizeHint().height();
  const QRect place(0, window->height() - height, window->width(), height);
  if (geometry() != place) setGeometry(place);
}

}  // namespace app
