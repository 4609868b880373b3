#include "CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>

#include "version.h"

std::optional<QString> helpOrVersionText(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Opens the dravenor window, which writes a statistics report about one player in the IMP "
      "pairs events (and, with Count team matches, the team matches) of a folder of LIN "
      "hand-record files and, with Include subfolders, of the folders below it: choose the "
      "folder and the report file, type the player's name (and, if wanted, the partner's and the "
      "opponents'), and press Generate Report. dravenor-report writes the same report from the "
      "command line."));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Displays this help and exits."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Displays the version and exits."));
  parser.addOption(help);
  parser.addOption(version);
  // Anything else (Qt's options, --screenshot) is not this parser's business: its complaints
  // about them are ignored, as the dialog has always ignored such arguments.
  parser.parse(arguments);
  if (parser.isSet(help)) {
    // Qt names the program after the application object, which does not exist yet (or, in the
    // tests, is another program): the usage line is written here, with the name it was called by.
    const QString text = parser.helpText();
    const QString program =
        arguments.isEmpty() ? QStringLiteral("dravenor") : QFileInfo(arguments.first()).fileName();
    return QStringLiteral("Usage: %1 [options]").arg(program) + text.mid(text.indexOf('\n'));
  }
  if (parser.isSet(version)) return QStringLiteral("dravenor %1\n").arg(dravenor::kVersion);
  return std::nullopt;
}
