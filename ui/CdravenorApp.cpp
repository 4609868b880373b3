#include "CdravenorApp.h"

#include <QPixmap>
#include <clocale>

#include "AppIcon.h"
#include "CdravenorDlg.h"

CdravenorApp::CdravenorApp(int& argc, char** argv) : QApplication(argc, argv) {
  // QApplication sets the C library's locale from the environment; the report's numbers are
  // written with '.' whatever the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  setApplicationName(QStringLiteral("dravenor"));
  setApplicationVersion(QStringLiteral("1.0"));
  setWindowIcon(applicationIcon());
}

CdravenorApp::~CdravenorApp() = default;

bool CdravenorApp::InitInstance() {
  CdravenorDlg dlg;
  dlg.exec();
  return false;
}

bool CdravenorApp::SaveScreenshot(const QString& file) {
  CdravenorDlg dlg;
  dlg.show();
  processEvents();
  return dlg.grab().save(file, "PNG");
}
