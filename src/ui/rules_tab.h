#pragma once
// The "修改规则" tab: the listing rules of rules.ini in the program folder as widgets. The
// rules themselves live in the core (rules/): the tab shows the file's values and writes them
// back, refusing values the core would refuse at a run's start.
#include <QWidget>
#include <filesystem>

#include "rules/rules_file.h"
#include "ui/window_dialogs.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace pelgrane::ui {

class RulesTab : public QWidget {
  Q_OBJECT
 public:
  RulesTab(std::filesystem::path programFolder, const WindowDialogs& dialogs, QWidget* parent = nullptr);

  // What the controls show now, and showing values.
  rules::RulesFileValues Values() const;
  void ShowValues(const rules::RulesFileValues& values);

  // Reads rules.ini (writing the default forbidden-words list when it is missing).
  void LoadRules();
  // "保存规则": false, with the reason in a message box, when a value is refused.
  bool SaveRules();

  QPushButton* SaveButton() const { return save_; }
  QPushButton* ReloadButton() const { return reload_; }

 private:
  std::filesystem::path programFolder_;
  const WindowDialogs& dialogs_;

  QLineEdit* multiply_;
  QLineEdit* add_;
  QComboBox* round_;
  QLineEdit* minimum_;
  QLineEdit* prefix_;
  QLineEdit* suffix_;
  QPlainTextEdit* replacements_;
  QLineEdit* maxBytes_;
  QLineEdit* wordsFile_;
  QComboBox* wordsAction_;
  QLineEdit* stockSet_;
  QLineEdit* stockCap_;
  QLineEdit* postageId_;
  QLineEdit* sellerCids_;
  QLabel* status_;
  QPushButton* save_;
  QPushButton* reload_;
};

}  // namespace pelgrane::ui
