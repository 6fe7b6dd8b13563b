// The small conversions every window unit uses between the engine's UTF-8
// texts and Qt's, and the naming of a widget as it is made.
#pragma once

#include <QString>

#include <string>

namespace qor {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline std::string S(const QString& s) { return s.toStdString(); }

// The widget, given the object name tests and settings find it by.
template <class W>
W* Named(W* aWidget, const char* aName) {
  aWidget->setObjectName(aName);
  return aWidget;
}

}  // namespace qor
