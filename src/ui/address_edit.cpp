#include "ui/address_edit.h"

#include <QFocusEvent>
#include <QMouseEvent>

namespace pelgrane::ui {

AddressEdit::AddressEdit(QWidget* parent) : QLineEdit(parent) { setObjectName(QStringLiteral("addressBox")); }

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
  // Opening the context menu takes the focus too, but the user has not left the box: bringing
  // the hint back there would put it in front of what "粘贴" then inserts.
  if (event->reason() != Qt::PopupFocusReason) emit focusLost();
}

}  // namespace pelgrane::ui
