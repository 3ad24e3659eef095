/*
 * Builds a menu with one checkable entry per configured language, the current one ticked. Picking
 * an entry stores it through the session's configuration, and a failed store is reported to the
 * user. The session is held by reference in the handlers, so it must outlive the menu.
 */
#include "app/language_menu.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include "app/session.h"
#include "config/text_compare.h"

namespace app {
namespace {

constexpr const char* kMenuKey = "Language";
constexpr const char* kNotKeptKey = "The language could not be kept";

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Rebuilt at every opening: config.xml may have changed since.
void FillMenu(QMenu& menu, Session& session) {
  menu.clear();
  auto* group = new QActionGroup(&menu);
  const std::string chosen = session.config().Language();
  for (const auto& language : session.config().Languages()) {
    QAction* item = menu.addAction(Q(language));
    item->setObjectName(Q("mnuLangue_" + language));
    item->setCheckable(true);
    item->setChecked(config::EqualsNoCase(language, chosen));
    group->addAction(item);
    // The name is captured by value because the loop variable is gone when the entry is triggered.
    QObject::connect(item, &QAction::triggered, &menu, [&session, language] {
      if (!session.config().SetLanguage(language))
        session.Say(session.LookupMessage(kNotKeptKey), kAppTitle, platform::Icon::Critical);
    });
  }
}

}  // namespace

QMenu* AddLanguageMenu(QMenuBar& bar, Session& session) {
  QMenu* menu = bar.addMenu(Q(session.LookupMessage(kMenuKey)));
  menu->setObjectName("mnuLangue");
  // This first fill gives the menu its entries before it is ever opened.
  FillMenu(*menu, session);
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, &session] { FillMenu(*menu, session); });
  return menu;
}

}  // namespace app
