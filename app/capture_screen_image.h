#pragma once
// The picture of a window, and saving it as a BMP file.
#include <QPixmap>
#include <QString>

class QWidget;

namespace app {

// The image of `window` from (left, top), width × height pixels: of the
// whole window with its frame and title bar as the screen shows them, or of
// its client area only when `clientOnly`. Where the platform cannot copy
// from the screen (no window system, the window not shown), the window draws
// its client area itself.
QPixmap GrabWindowImage(QWidget* window, bool clientOnly, int left, int top, int width, int height);

// Writes `picture` to `path` as a BMP file, whole or not at all: a temporary
// file beside it takes the place of the old one only once it is complete.
bool SavePictureAsBmp(const QPixmap& picture, const QString& path);

}  // namespace app
