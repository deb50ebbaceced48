/*
 * Measures a window that is already laid out and turns each defect into one line of text. Walk
 * goes down the tree of visible widgets from the given top and appends to a single list: the room
 * a widget's layout has, then the text and position of its children, then overlaps between
 * siblings. The main window check runs that walk first and adds what it cannot tell, such as edges
 * that should line up across rows and text painted without a widget. Sizes are read as they stand,
 * so the window must be shown beforehand; otherwise its children count as invisible and are
 * skipped.
 */
#include "layout_faults.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include "ui/banner.h"
#include "ui/main_window.h"

namespace pelgrane::ui::testing {
namespace {

// Names a widget in a fault line by class, object name, the first 24 characters of its caption and
// its geometry in the parent's coordinates. Widgets other than buttons and labels get an empty
// caption.
QString Describe(const QWidget* widget) {
  QString text;
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) text = button->text();
  if (const auto* label = qobject_cast<const QLabel*>(widget)) text = label->text();
  return QStringLiteral("%1 %2 \"%3\" %4,%5 %6x%7")
      .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text.left(24))
      .arg(widget->x())
      .arg(widget->y())
      .arg(widget->width())
      .arg(widget->height());
}

// Qt's inner parts of a composite widget, not laid out by us.
bool IsQtPart(const QWidget* widget) {
  return widget->objectName().startsWith(QLatin1String("qt_")) || widget->inherits("QScrollBar") ||
         widget->inherits("QSizeGrip") || widget->inherits("QTabBar") || widget->inherits("QRubberBand") ||
         widget->inherits("QFocusFrame");
}

// Widgets whose children are Qt's own business.
bool HasOnlyQtParts(const QWidget* widget) {
  // This only stops Walk from going deeper; the widget itself is still checked. Whatever sits
  // inside a scroll area is therefore not measured.
  return qobject_cast<const QAbstractScrollArea*>(widget) != nullptr || qobject_cast<const QComboBox*>(widget) ||
         qobject_cast<const QLineEdit*>(widget) || widget->inherits("QTabBar") || widget->inherits("QMenuBar") ||
         widget->inherits("QWebEngineView") || qobject_cast<const QAbstractButton*>(widget);
}

// A widget narrower or lower than its text needs shows it cut off.
void CheckText(const QWidget* widget, QStringList& faults) {
  const int lineHeight = widget->fontMetrics().height();
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
    if (button->text().isEmpty()) return;
    // A push button's size hint has a style minimum far wider than a short caption; what
    // counts is the caption with a little room on either side. A check or radio button needs
    // its box and its caption: its size hint.
    const bool indicator = button->inherits("QCheckBox") || button->inherits("QRadioButton");
    // A caption 40 pixels wide needs 48 here. TextShowMnemonic keeps the ampersand of a shortcut
    // out of the width, as it is not drawn.
    const int needed = indicator ? button->sizeHint().width()
                                 : button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width() + 8;
    if (button->width() < needed || button->height() < lineHeight) {
      faults << QStringLiteral("text cut off (needs %1 wide): %2").arg(needed).arg(Describe(widget));
    }
  } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
    if (label->text().isEmpty()) return;
    // A wrapping label can trade width for height, so its height is tested at its present width.
    // An unwrapped one needs the full hinted width and at least one line of height.
    const bool fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                        : label->width() >= label->sizeHint().width() && label->height() >= lineHeight;
    if (!fits) faults << QStringLiteral("text cut off: %1").arg(Describe(widget));
  } else if (qobject_cast<const QLineEdit*>(widget) != nullptr || qobject_cast<const QComboBox*>(widget) != nullptr) {
    // Only the height counts: these widgets can hold text longer than they are wide.
    if (widget->height() < lineHeight + 2) faults << QStringLiteral("text cut off: %1").arg(Describe(widget));
  }
}

// A layout given less room than its widgets' minimum squeezes them below the size their
// style needs to draw them (buttons lose their frame, text its line).
void CheckRoom(const QWidget* widget, QStringList& faults) {
  const QLayout* layout = widget->layout();
  if (layout == nullptr) return;
  // The total minimum includes the layout's margins and its menu bar, so it compares directly with
  // the widget's outer size. A widget without a layout has no such figure and was passed over
  // above.
  const QSize needed = layout->totalMinimumSize();
  if (needed.width() > widget->width() || needed.height() > widget->height()) {
    faults
        << QStringLiteral("squeezed (needs %1x%2): %3").arg(needed.width()).arg(needed.height()).arg(Describe(widget));
  }
}

void Walk(const QWidget* parent, QStringList& faults) {
  CheckRoom(parent, faults);
  QList<const QWidget*> shown;
  for (const QObject* child : parent->children()) {
    const auto* widget = qobject_cast<const QWidget*>(child);
    // A child that is a window of its own, such as a dialog, has its position on the screen and
    // not in this parent, so comparing it here would mean nothing.
    if (widget == nullptr || widget->isWindow() || !widget->isVisible()) continue;
    if (!IsQtPart(widget)) {
      shown << widget;
      CheckText(widget, faults);
      // Both rectangles are in the parent's coordinates. A child that exactly fills the parent
      // still counts as inside.
      if (!parent->rect().contains(widget->geometry())) {
        faults << QStringLiteral("outside %1: %2").arg(Describe(parent), Describe(widget));
      }
    }
    // Asked separately from IsQtPart: a container named "qt_..." is not reported itself, yet the
    // widgets placed in it are still walked.
    if (!HasOnlyQtParts(widget)) Walk(widget, faults);
  }
  // Compares each pair of siblings once. Neighbours that merely touch do not intersect: one at x 0
  // with width 10 covers 0 to 9, the next starts at 10.
  for (int i = 0; i < shown.size(); ++i) {
    for (int j = i + 1; j < shown.size(); ++j) {
      if (shown[i]->geometry().intersects(shown[j]->geometry())) {
        faults << QStringLiteral("overlap: %1 / %2").arg(Describe(shown[i]), Describe(shown[j]));
      }
    }
  }
}

}  // namespace

QStringList LayoutFaults(const QWidget& top) {
  QStringList faults;
  Walk(&top, faults);
  return faults;
}

QStringList MainWindowLayoutFaults(const MainWindow& window) {
  QStringList faults = LayoutFaults(window);
  // Edges in the collection tab's coordinates.
  const auto* tab = window.findChild<QWidget*>(QStringLiteral("collectTab"));
  // Maps a named widget into the tab's coordinates, because widgets in different containers cannot
  // be compared by their own geometry. The tab must be an ancestor for mapTo to work. A name not
  // found gives a null rectangle, with left 0 and right -1.
  const auto edges = [&](const char* name) {
    const auto* widget = window.findChild<QWidget*>(QLatin1String(name));
    if (widget == nullptr || tab == nullptr) return QRect();
    return QRect(widget->mapTo(tab, QPoint(0, 0)), widget->size());
  };
  // There is no tolerance: 100 against 101 is already a fault.
  const auto same = [&](const char* what, int a, int b) {
    if (a != b) faults << QStringLiteral("rows out of line: %1 %2 / %3").arg(QLatin1String(what)).arg(a).arg(b);
  };
  const QRect address = edges("addressBox"), savePath = edges("savePath");
  // The address row ends with "退出登录" beside "3".
  const QRect add = edges("addToList"), rowEnd = edges("logout"), change = edges("changeSavePath");
  const QRect addressLabel = edges("addressLabel");
  same("box left", address.left(), savePath.left());
  same("box right", address.right(), savePath.right());
  // Together with the right edge below, this makes the change button span the whole button group
  // above it. If that group runs from 400 to 559, the button must too.
  same("button left", add.left(), change.left());
  same("button right", rowEnd.right(), change.right());
  same("label left", addressLabel.left(), edges("saveLabel").left());

  const auto* strip = window.findChild<HeaderStrip*>();
  // Everything below dereferences the strip, so the faults found so far are returned here with
  // this one added.
  if (strip == nullptr) return faults << QStringLiteral("no header strip");
  const QRect title = strip->TitleRect(), subtitle = strip->SubtitleRect();
  if (title.intersects(subtitle)) faults << QStringLiteral("header: the name overlaps its subtitle");
  if (!strip->rect().contains(title) || !strip->rect().contains(subtitle)) {
    faults << QStringLiteral("header: the name or subtitle is cut off by the strip");
  }
  // A button's geometry is relative to its own parent, so it matches the strip's text rectangles
  // for buttons placed directly in the strip.
  for (const QToolButton* button : strip->findChildren<QToolButton*>()) {
    if (button->geometry().intersects(title) || button->geometry().intersects(subtitle)) {
      faults << QStringLiteral("header: the name runs into %1").arg(button->text());
    }
  }
  return faults;
}

}  // namespace pelgrane::ui::testing
