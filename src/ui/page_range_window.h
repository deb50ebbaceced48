#pragma once
// "待列出宝贝数量太多！": asks which result pages to read when a listing has more than 35. Its close
// box and Escape are refused: it ends only through "确定" with a range the core's rules accept.
#include <QDialog>

#include "collect/page_range.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace pelgrane::ui {

class PageRangeWindow : public QDialog {
  Q_OBJECT
 public:
  PageRangeWindow(int totalPages, QWidget* parent = nullptr);

  // The accepted range (valid once the window has closed).
  collect::PageRange Range() const { return range_; }

  // "确定": closes with the range when the rules accept it, otherwise shows why.
  void Confirm();

  QLineEdit* StartBox() const { return start_; }
  QLineEdit* EndBox() const { return end_; }
  QLabel* MessageLine() const { return message_; }
  QPushButton* ConfirmButton() const { return confirm_; }

  void reject() override {}  // Escape does not close it

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  int totalPages_;
  collect::PageRange range_;
  QLineEdit* start_;
  QLineEdit* end_;
  QLabel* message_;
  QPushButton* confirm_;
};

}  // namespace pelgrane::ui
