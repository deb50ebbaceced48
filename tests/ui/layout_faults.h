#pragma once
// Faults a person sees in a laid-out window and a test can measure: text cut off (a widget
// smaller than its text needs), widgets squeezed below their minimum by a layout short of
// room, widgets reaching out of their parent, and siblings lying on top of each other. Qt's own inner parts (scroll
// bars, tab bars, item views' insides) are left out.
#include <QStringList>

class QWidget;

namespace pelgrane::ui {
class MainWindow;
}

namespace pelgrane::ui::testing {

// One line per fault among the shown widgets inside `top`; empty when none.
QStringList LayoutFaults(const QWidget& top);

// LayoutFaults of the main window, and what lies in its layout's plan: the address and
// save-path rows line up (labels, boxes, "添加到列表"+"3" over "更改"), and the header's
// painted name and subtitle stay apart and inside the strip, clear of the header buttons.
QStringList MainWindowLayoutFaults(const MainWindow& window);

}  // namespace pelgrane::ui::testing
