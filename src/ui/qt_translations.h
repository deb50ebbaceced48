#pragma once
// Qt's own texts (context menus of edit boxes, file dialogs, message-box buttons) in Chinese,
// like the rest of the window.
class QCoreApplication;
class QTranslator;

namespace pelgrane::ui {

// Loads qtbase_zh_CN from Qt's translations folder and installs it on `application`, which owns
// it. Null when the catalogue is not there (the texts then stay English).
QTranslator* InstallQtTranslations(QCoreApplication& application);

}  // namespace pelgrane::ui
