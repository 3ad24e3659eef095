// A Qt generic plugin that plays the technician for bench/cpu_share.sh: it
// picks the first meter of the device list and ticks "Dynamic Reading" once,
// so that a real dorvane reads once a second with nobody at the screen.
// Loaded with QT_QPA_GENERIC_PLUGINS=dorvanedriver; the program is unchanged.
#include <QApplication>
#include <QCheckBox>
#include <QGenericPlugin>
#include <QListWidget>
#include <QTimer>
#include <cstdio>

namespace {

class Driver : public QObject {
 public:
  Driver() {
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &Driver::Look);
    timer->start(200);
  }

 private:
  void Look() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (!window->isVisible()) continue;
      if (auto* list = window->findChild<QListWidget*>("Listeeline"); list && list->count() > 0) {
        list->setCurrentRow(0);
        emit list->itemActivated(list->item(0));
        return;
      }
      auto* box = window->findChild<QCheckBox*>("DynamicReading");
      if (!ticked_ && box && box->isVisible() && box->isEnabled()) {
        ticked_ = true;
        box->click();
        std::fprintf(stderr, "dorvanedriver: Dynamic Reading %s\n", box->isChecked() ? "on" : "off");
      }
    }
  }

  bool ticked_ = false;
};

}  // namespace

class DorvaneDriverPlugin : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "dorvane_driver.json")
 public:
  QObject* create(const QString& name, const QString&) override {
    return name.compare("dorvanedriver", Qt::CaseInsensitive) == 0 ? new Driver : nullptr;
  }
};

#include "dorvane_driver.moc"
