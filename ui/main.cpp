#include <QStringList>
#include <cstdio>

#include "CdravenorApp.h"
#include "CommandLine.h"

int main(int argc, char** argv) {
  // Help and version first, before the window system is opened: they work without a display.
  QStringList raw;
  for (int i = 0; i < argc; ++i) raw.append(QString::fromLocal8Bit(argv[i]));
  if (const std::optional<QString> text = helpOrVersionText(raw)) {
    std::fputs(text->toLocal8Bit().constData(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }

  CdravenorApp app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 3 && args.at(1) == QLatin1String("--screenshot")) {
    return app.SaveScreenshot(args.at(2)) ? 0 : 1;
  }
  return app.InitInstance() ? app.exec() : 0;
}
