#pragma once
// The screens' controls keep the names and Tags the rest of the program knows
// them by: `Text1[4]` is the object "Text1_4", and the Tag (which the
// production report pairs captions and values by, and which holds handlers
// back) is the widget's "Tag" property.
#include <QString>
#include <QVariant>
#include <QWidget>

namespace app {

template <typename W>
W* Named(W* widget, const QString& name, const QString& tag = {}) {
  widget->setObjectName(name);
  if (!tag.isNull()) widget->setProperty("Tag", tag);
  return widget;
}

// The object name of element `index` of a control array.
inline QString Indexed(const char* name, int index) {
  return QString("%1_%2").arg(name).arg(index);
}

// The number a Tag holds; a list's click handling does nothing while its
// Tag's number is not 0.
inline int TagNumber(const QWidget* widget) {
  return widget->property("Tag").toString().trimmed().toInt();
}
inline void SetTag(QWidget* widget, const char* tag) {
  widget->setProperty("Tag", QString(tag));
}

}  // namespace app
