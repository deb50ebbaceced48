#pragma once
// "请按照提示输入": the multi-address editor opened by a double-click on the address box, one
// item address a line, with a live line counter. The normalising of the lines is the core's
// (collect/multi_address_editor.h); this window only shows and collects the text.
#include <QDialog>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace pelgrane::ui {

class MultiAddressWindow : public QDialog {
  Q_OBJECT
 public:
  // `initialText`: what the editor shows (GBK, CR LF); `taobaoItemHost` for the example line.
  MultiAddressWindow(const std::string& initialText, const std::string& taobaoItemHost, QWidget* parent = nullptr);

  // The editor text as the core reads it (GBK, CR LF).
  std::string EditorText() const;

  QPlainTextEdit* Editor() const { return editor_; }
  QLabel* Counter() const { return counter_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  QPlainTextEdit* editor_;
  QLabel* counter_;
  QPushButton* save_;
  QPushButton* cancel_;
};

}  // namespace pelgrane::ui
