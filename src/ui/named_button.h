#pragma once
// A push button that carries an object name for tests and its caption as the accessible name
// for screen readers, as every button of the window does.
#include <QPushButton>
#include <QString>

namespace pelgrane::ui {

inline QPushButton* NamedButton(const QString& caption, const char* name, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QLatin1String(name));
  button->setAccessibleName(caption);
  return button;
}

}  // namespace pelgrane::ui
