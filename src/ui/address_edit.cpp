#include "ui/address_edit.h"

#include <QFocusEvent>
#include <QMouseEvent>

namespace pelgrane::ui {

AddressEdit::AddressEdit(QWidget* parent) : QLineEdit(parent) {
  setObjectName(QStringLiteral("addressBox"));
}

void AddressEdit::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit leftPressed();
  QLineEdit::mousePressEvent(event);
}

void AddressEdit::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) emit leftReleased();
}

void AddressEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    emit doubleClicked();
    return;
  }
  QLineEdit::mouseDoubleClickEvent(event);
}

void AddressEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  emit focusLost();
}

}  // namespace pelgrane::ui
