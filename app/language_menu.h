#pragma once
// The user screen's language menu: one item per language that config.xml
// holds messages for, the chosen one ticked. Picking one keeps it in
// config.xml; every message looked up from then on comes in that language.
class QMenu;
class QMenuBar;

namespace app {

class Session;

// Adds the menu to `bar` and gives it.
QMenu* AddLanguageMenu(QMenuBar& bar, Session& session);

}  // namespace app
