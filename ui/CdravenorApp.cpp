#include "CdravenorApp.h"

#include <QPixmap>
#include <clocale>

#include "AppIcon.h"
#include "CdravenorDlg.h"
#include "version.h"

CdravenorApp::CdravenorApp(int& argc, char** argv) : QApplication(argc, argv) {
  // QApplication sets the C library's locale from the environment; the report's numbers are
  // written with '.' whatever the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  setApplicationName(QStringLiteral("dravenor"));
  setApplicationVersion(QString::fromLatin1(dravenor::kVersion));
  // Lets the window system match the window to the installed desktop entry and its icon.
  setDesktopFileName(QStringLiteral(DRAVENOR_APP_ID));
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
