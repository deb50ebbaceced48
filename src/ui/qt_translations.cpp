/*
 * Loads Qt's Chinese catalogue and installs it, or returns null with nothing left behind.
 */
#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace pelgrane::ui {

QTranslator* InstallQtTranslations(QCoreApplication& application) {
  auto* translator = new QTranslator(&application);
  if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    // Deleting it also removes it from the application's children.
    delete translator;
    return nullptr;
  }
  return translator;
}

}  // namespace pelgrane::ui
