#pragma once
// The address box (edit box 1). It reports the four events the core's AddressBox reacts to:
// a left press removes a hint, a release selects all (so a paste replaces it), leaving an
// empty box brings the hint back (opening its context menu is not leaving it), and a
// double-click opens the multi-address window.
#include <QLineEdit>

namespace pelgrane::ui {

class AddressEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit AddressEdit(QWidget* parent = nullptr);

 signals:
  void leftPressed();
  void leftReleased();
  void focusLost();
  void doubleClicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace pelgrane::ui
