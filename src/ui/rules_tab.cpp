/*
 * Builds a form for the listing rules and moves their values between its controls and the rules
 * file. Loading parses the file into RulesFileValues and hands that to ShowValues; saving runs the
 * other way, from Values through WriteRulesValues to a trial parse, and writes the file when that
 * parse reports no error. The values stay strings all the way, so judging numbers is left to the
 * core's parser. The constructor reads no file, so LoadRules has to be called before the form
 * shows the stored rules.
 */
#include "ui/rules_tab.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/whole_file.h"
#include "platform/utf8_path.h"
#include "rules/default_forbidden_words.h"
#include "text/charset.h"
#include "ui/named_button.h"
#include "ui/qt_text.h"

namespace pelgrane::ui {
namespace {

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }
// Trims on the way out, so a box holding just blanks counts as empty.
std::string U(const QString& text) { return text.trimmed().toStdString(); }

// A line edit with its caption in front, both named for tests and screen readers.
QLineEdit* Field(QGridLayout* grid, int row, int column, const QString& caption, const char* name, const QString& hint,
                 QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setAccessibleName(caption);
  // The hint is given three times because the placeholder vanishes once the box has text, while
  // the tooltip and the accessible description remain.
  edit->setPlaceholderText(hint);
  edit->setToolTip(hint);
  edit->setAccessibleDescription(hint);
  label->setBuddy(edit);
  grid->addWidget(label, row, column);
  // A field takes two grid columns, caption and box, so the second field of a row starts at column
  // 2.
  grid->addWidget(edit, row, column + 1);
  return edit;
}

// A combo box whose items carry the file's value as their data.
QComboBox* Choice(QGridLayout* grid, int row, int column, const QString& caption, const char* name,
                  std::initializer_list<std::pair<const char*, QString>> items, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QLatin1String(name));
  combo->setAccessibleName(caption);
  // Reading and selecting go by this data, not by the visible text, so the wording can change
  // without affecting the file: "0.9 尾数为 .9" stands for 0.9.
  for (const auto& [value, text] : items) combo->addItem(text, QString::fromLatin1(value));
  label->setBuddy(combo);
  grid->addWidget(label, row, column);
  grid->addWidget(combo, row, column + 1);
  return combo;
}

QGroupBox* Group(const QString& title, QWidget* parent) {
  auto* group = new QGroupBox(title, parent);
  group->setAccessibleName(title);
  return group;
}

// A value the list does not hold (typed into the file by hand) is added, so that it is kept.
void SelectValue(QComboBox* combo, const std::string& value) {
  // The match is on the exact string, not the number: a file with 1.0 doesn't find the item 1 and
  // gets an item of its own. Once added, that item is found on later loads, so it isn't added
  // twice.
  int index = combo->findData(Q(value));
  if (index < 0) {
    combo->addItem(Q(value), Q(value));
    index = combo->count() - 1;
  }
  combo->setCurrentIndex(index);
}

}  // namespace

// The dialogs are kept by reference and must outlive the tab. Child widgets belong to their Qt
// parents, so the raw pointers kept in the members need no deletion here.
RulesTab::RulesTab(std::filesystem::path programFolder, const WindowDialogs& dialogs, QWidget* parent)
    : QWidget(parent), programFolder_(std::move(programFolder)), dialogs_(dialogs) {
  setObjectName(QStringLiteral("rulesTab"));

  auto* price = Group(QStringLiteral("价格（新价格 = 原价 × 倍数 + 加价）"), this);
  auto* priceGrid = new QGridLayout(price);
  multiply_ = Field(priceGrid, 0, 0, QStringLiteral("倍数："), "rulesMultiply", QStringLiteral("例如 1.30"), price);
  add_ = Field(priceGrid, 0, 2, QStringLiteral("加价："), "rulesAdd", QStringLiteral("元，例如 5"), price);
  round_ = Choice(priceGrid, 1, 0, QStringLiteral("取整："), "rulesRound",
                  {{"", QStringLiteral("不设（到分）")},
                   {"0.01", QStringLiteral("0.01 到分")},
                   {"1", QStringLiteral("1 整元（向上）")},
                   {"0.9", QStringLiteral("0.9 尾数为 .9")},
                   {"0.99", QStringLiteral("0.99 尾数为 .99")}},
                  price);
  minimum_ =
      Field(priceGrid, 1, 2, QStringLiteral("最低价："), "rulesMinimum", QStringLiteral("元，不低于此价"), price);

  auto* title = Group(QStringLiteral("标题"), this);
  auto* titleGrid = new QGridLayout(title);
  prefix_ = Field(titleGrid, 0, 0, QStringLiteral("前缀："), "rulesPrefix", QStringLiteral("加在标题前"), title);
  suffix_ = Field(titleGrid, 0, 2, QStringLiteral("后缀："), "rulesSuffix", QStringLiteral("加在标题后"), title);
  auto* replacementsLabel = new QLabel(QStringLiteral("替换："), title);
  replacements_ = new QPlainTextEdit(title);
  replacements_->setObjectName(QStringLiteral("rulesReplacements"));
  replacements_->setAccessibleName(QStringLiteral("替换"));
  replacements_->setPlaceholderText(QStringLiteral("每行一条：旧词=>新词，按顺序替换"));
  replacements_->setAccessibleDescription(replacements_->placeholderText());
  replacements_->setFixedHeight(64);  // three lines
  replacementsLabel->setBuddy(replacements_);
  titleGrid->addWidget(replacementsLabel, 1, 0, Qt::AlignTop);
  // Spans columns 1 to 3, so the box reaches as far right as the suffix field above it.
  titleGrid->addWidget(replacements_, 1, 1, 1, 3);
  maxBytes_ = Field(titleGrid, 2, 0, QStringLiteral("最多字节："), "rulesMaxBytes",
                    QStringLiteral("淘宝标题 60 字节（一个汉字 2 字节）"), title);

  auto* words = Group(QStringLiteral("违禁词（标题、卖点、描述文字）"), this);
  auto* wordsGrid = new QGridLayout(words);
  wordsFile_ = Field(wordsGrid, 0, 0, QStringLiteral("词表文件："), "rulesWordsFile",
                     QString::fromLatin1(rules::kForbiddenWordsFileName), words);
  wordsAction_ = Choice(wordsGrid, 0, 2, QStringLiteral("处理："), "rulesWordsAction",
                        {{"", QStringLiteral("删除（默认）")},
                         {"remove", QStringLiteral("remove 删除")},
                         {"report", QStringLiteral("report 只列出")}},
                        words);

  auto* stock = Group(QStringLiteral("库存与数据包"), this);
  auto* stockGrid = new QGridLayout(stock);
  stockSet_ =
      Field(stockGrid, 0, 0, QStringLiteral("库存统一为："), "rulesStockSet", QStringLiteral("每个宝贝和SKU"), stock);
  stockCap_ =
      Field(stockGrid, 0, 2, QStringLiteral("库存最多："), "rulesStockCap", QStringLiteral("超过的改为此数"), stock);
  postageId_ = Field(stockGrid, 1, 0, QStringLiteral("邮费模版ID："), "rulesPostageId",
                     QStringLiteral("运费模板的数字ID"), stock);
  sellerCids_ = Field(stockGrid, 1, 2, QStringLiteral("店铺类目："), "rulesSellerCids",
                      QStringLiteral("例如 ,1234,5678,"), stock);

  save_ = NamedButton(QStringLiteral("保存规则"), "saveRules", this);
  reload_ = NamedButton(QStringLiteral("重新读取"), "reloadRules", this);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("rulesStatus"));
  status_->setWordWrap(true);
  auto* buttons = new QHBoxLayout;
  // The stretch gives the status line the spare width, which keeps both buttons at the right edge.
  buttons->addWidget(status_, 1);
  buttons->addWidget(reload_);
  buttons->addWidget(save_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(4);
  for (QGroupBox* group : {price, title, words, stock}) layout->addWidget(group);
  layout->addLayout(buttons);
  layout->addStretch(1);

  connect(save_, &QPushButton::clicked, this, [this] { SaveRules(); });
  // Reading again replaces edits that were not saved, without asking.
  connect(reload_, &QPushButton::clicked, this, &RulesTab::LoadRules);
}

// Collects what the controls hold without judging it; SaveRules has the core check the result. The
// two combo boxes contribute their item data.
rules::RulesFileValues RulesTab::Values() const {
  rules::RulesFileValues values;
  values.multiply = U(multiply_->text());
  values.add = U(add_->text());
  values.round = U(round_->currentData().toString());
  values.minimum = U(minimum_->text());
  // The file keeps no blanks at a value's ends, so neither does the tab.
  values.prefix = U(prefix_->text());
  values.suffix = U(suffix_->text());
  for (const QString& line : replacements_->toPlainText().split(QLatin1Char('\n'))) {
    // Blank lines are skipped and the others keep their order, because replacements are applied in
    // turn: "a=>b", an empty line and "b=>c" give two entries, and swapping them could change the
    // resulting title.
    if (!line.trimmed().isEmpty()) values.replacements.push_back(U(line));
  }
  values.maxBytes = U(maxBytes_->text());
  values.wordsFile = U(wordsFile_->text());
  values.wordsAction = U(wordsAction_->currentData().toString());
  values.stockSet = U(stockSet_->text());
  values.stockCap = U(stockCap_->text());
  values.postageId = U(postageId_->text());
  values.sellerCids = U(sellerCids_->text());
  return values;
}

// The counterpart of Values. Each field is overwritten, so nothing from an earlier load or from
// typing is left over; the file and the status line are not touched.
void RulesTab::ShowValues(const rules::RulesFileValues& values) {
  multiply_->setText(Q(values.multiply));
  add_->setText(Q(values.add));
  SelectValue(round_, values.round);
  minimum_->setText(Q(values.minimum));
  prefix_->setText(Q(values.prefix));
  suffix_->setText(Q(values.suffix));
  QStringList lines;
  for (const std::string& replacement : values.replacements) lines << Q(replacement);
  replacements_->setPlainText(lines.join(QLatin1Char('\n')));
  maxBytes_->setText(Q(values.maxBytes));
  wordsFile_->setText(Q(values.wordsFile));
  SelectValue(wordsAction_, values.wordsAction);
  stockSet_->setText(Q(values.stockSet));
  stockCap_->setText(Q(values.stockCap));
  postageId_->setText(Q(values.postageId));
  sellerCids_->setText(Q(values.sellerCids));
}

// Serves both the first load and the reload button. A rules file that can't be read counts as
// empty text, so the form is still filled and no error is raised; the status line names the path
// in either case.
void RulesTab::LoadRules() {
  rules::EnsureForbiddenWordsFile(programFolder_);
  const std::filesystem::path file = rules::RulesFilePath(programFolder_);
  ShowValues(rules::ReadRulesValues(app::ReadWholeFile(file).value_or(std::string())));
  status_->setText(QStringLiteral("规则文件：") + FromPath(platform::Utf8FromPath(file)));
}

// Checks first and writes afterwards, so a refused value leaves the file on disk as it was and the
// typed values in the form for correction.
bool RulesTab::SaveRules() {
  const std::filesystem::path file = rules::RulesFilePath(programFolder_);
  // The file is read again instead of reusing the text from LoadRules, so the new text is built on
  // what is on disk now, including changes made in another editor since.
  const std::string before = app::ReadWholeFile(file).value_or(std::string());
  const std::string after = rules::WriteRulesValues(before, Values());
  // Parses the complete new text, not single fields, so a problem in a part of the file that the
  // form doesn't show also stops the save.
  const rules::RulesLoad check = rules::ParseRules(after, programFolder_, rules::kRulesFileName);
  std::string problem = check.error;
  // The write takes place inside this condition. The check for an earlier problem must stay on the
  // left, since it is what keeps refused text from being written.
  if (problem.empty() && !app::WriteWholeFile(file, after))
    problem = "修改规则没有保存：写不了 " + platform::Utf8FromPath(file);
  if (!problem.empty()) {
    status_->setText(Q(problem));
    // The status line takes UTF-8 through Q, but a notice carries GBK, hence the two conversions.
    // When no showNotice is set, the status line alone reports the problem.
    if (dialogs_.showNotice) dialogs_.showNotice(this, app::Notice{text::Utf8ToGbk("提示"), text::Utf8ToGbk(problem)});
    return false;
  }
  status_->setText(QStringLiteral("已保存，下次生成数据包时生效：") + FromPath(platform::Utf8FromPath(file)));
  return true;
}

}  // namespace pelgrane::ui
