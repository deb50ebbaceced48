#pragma once
// "退出程序？": the only way to end the program from the window. "确 定" ends it at once,
// whatever is running; "取 消" closes the question.
#include <QDialog>

namespace pelgrane::ui {

class ExitConfirmWindow : public QDialog {
  Q_OBJECT
 public:
  explicit ExitConfirmWindow(QWidget* parent = nullptr);
};

}  // namespace pelgrane::ui
