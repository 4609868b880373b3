#include <QStringList>

#include "CdravenorApp.h"

int main(int argc, char** argv) {
  CdravenorApp app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 3 && args.at(1) == QLatin1String("--screenshot")) {
    return app.SaveScreenshot(args.at(2)) ? 0 : 1;
  }
  return app.InitInstance() ? app.exec() : 0;
}
