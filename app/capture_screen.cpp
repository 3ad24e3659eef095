#include "app/capture_screen.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/capture_screen_image.h"
#include "app/firmware_update.h"
#include "app/second_screen.h"
#include "app/session.h"
#include "app/widget_names.h"
#include "platform/user_folders.h"
#include "platform/writable_folder.h"

namespace app {
namespace {

constexpr const char* kWarning =
    "Warning, all parametres will be overwritten Please, save your parameters before update, or exit";
constexpr const char* kBmpFilter = "bmp (*.bmp)|*.bmp";

// The dialog's default extension: a name typed without one gets ".bmp".
QString WithBmpExtension(const QString& path) {
  return QFileInfo(path).suffix().isEmpty() ? path + ".bmp" : path;
}

// An installed program's folder cannot take the picture: the dialog then
// starts in the user's data folder.
std::string PictureFolder(const std::filesystem::path& programFolder) {
  if (platform::IsWritableFolder(programFolder)) return programFolder.string();
  const auto folder = platform::UserDataFolder();
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return folder.string();
}

}  // namespace

CaptureScreen::CaptureScreen(Session& session, SecondScreen& userScreen, QWidget* parent)
    : QDialog(parent), session_(session), user_(userScreen) {
  BuildWindow();
  connect(CommandUpdate, &QPushButton::clicked, this, &CaptureScreen::CommandUpdate_Click);
  connect(Command1, &QPushButton::clicked, this, &CaptureScreen::Command1_Click);
  connect(Sortir, &QPushButton::clicked, this, &CaptureScreen::Sortir_Click);
  Form_Load();
}

void CaptureScreen::ShowModal(Session& session, SecondScreen& userScreen) {
  CaptureScreen window(session, userScreen, &userScreen);
  window.exec();
}

void CaptureScreen::BuildWindow() {
  setObjectName("CaptureScreen");
  setWindowTitle("Update Warning");
  Label1 = Named(new QLabel(kWarning, this), "Label1");
  Label1->setWordWrap(true);
  QFont font = Label1->font();
  font.setPointSize(12);
  Label1->setFont(font);
  Label1->setStyleSheet("color: red;");
  CommandUpdate = Named(new QPushButton("Update", this), "CommandUpdate");
  Command1 = Named(new QPushButton("Save screen to .BMP file", this), "Command1");
  Sortir = Named(new QPushButton("Exit", this), "Sortir");
  Picture1 = Named(new QLabel(this), "Picture1");
  Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CommandUpdate);
  buttons->addStretch();
  buttons->addWidget(Command1);
  buttons->addStretch();
  buttons->addWidget(Sortir);
  auto* all = new QVBoxLayout(this);
  all->addWidget(Label1);
  all->addLayout(buttons);
  all->addWidget(Picture1, 1);
}

void CaptureScreen::Form_Load() {
  // The whole window as it stands now, frame and title bar included, at its
  // current size.
  const QSize size = user_.frameGeometry().size();
  // The screen still shows the menu that opened this window until the user
  // screen paints the place it covered again; paint it now, before the copy.
  user_.repaint();
  Picture1->setPixmap(GrabWindowImage(&user_, false, 0, 0, size.width(), size.height()));
  Picture1->setFixedSize(size);
}

void CaptureScreen::CommandUpdate_Click() {
  // A message box inside the update runs an event loop; a second press meanwhile must not start another.
  if (updating_) return;
  updating_ = true;
  QCoreApplication::processEvents();
  RunFirmwareUpdate(session_, user_, this);
  QCoreApplication::processEvents();
  updating_ = false;
}

void CaptureScreen::Command1_Click() {
  platform::FileDialog dialog;
  dialog.filter = kBmpFilter;
  dialog.startFolder = PictureFolder(session_.folder());
  const auto chosen = session_.prompter().saveFile(dialog);
  if (!chosen || chosen->empty()) return;
  const QString path = WithBmpExtension(QString::fromStdString(*chosen));
  if (!SavePictureAsBmp(Picture1->pixmap(), path)) {
    session_.Say(session_.LookupMessage(kPictureNotSaved) + "\r\n" + path.toStdString(), kAppTitle,
                 platform::Icon::Critical);
  }
}

void CaptureScreen::Sortir_Click() {
  close();
}

}  // namespace app
