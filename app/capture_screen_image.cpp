#include "app/capture_screen_image.h"

#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QScreen>
#include <QWidget>

namespace app {
namespace {

// Copies from the screen; null when the window is not on one or nothing came.
QPixmap FromScreen(QWidget* window, QPoint origin, int width, int height) {
  if (!window->isVisible() || QGuiApplication::platformName() == "offscreen") return {};
  QScreen* screen = window->screen();
  if (screen == nullptr) return {};
  const QPoint onScreen = origin - screen->geometry().topLeft();
  QPixmap copy = screen->grabWindow(0, onScreen.x(), onScreen.y(), width, height);
  if (copy.isNull() || copy.width() < width || copy.height() < height) return {};
  return copy;
}

}  // namespace

QPixmap GrabWindowImage(QWidget* window, bool clientOnly, int left, int top, int width, int height) {
  if (window == nullptr || width <= 0 || height <= 0) return {};
  const QPoint corner = clientOnly ? window->mapToGlobal(QPoint(0, 0)) : window->frameGeometry().topLeft();
  QPixmap copy = FromScreen(window, corner + QPoint(left, top), width, height);
  if (!copy.isNull()) return copy;
  // The client area as the window paints it, placed where it sits inside the
  // frame; the frame itself stays blank.
  const QPoint client =
      clientOnly ? QPoint(0, 0) : window->geometry().topLeft() - window->frameGeometry().topLeft();
  QPixmap image(width, height);
  image.fill(window->palette().color(QPalette::Window));
  const QPixmap drawn = window->grab();
  QPainter painter(&image);
  painter.drawPixmap(client - QPoint(left, top), drawn);
  return image;
}

bool SavePictureAsBmp(const QPixmap& picture, const QString& path) {
  if (picture.isNull()) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QImageWriter writer(&file, "BMP");
  if (!writer.write(picture.toImage())) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace app
