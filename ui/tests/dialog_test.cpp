// The main dialog driven through its real widgets: the checks of "Generate Report" and their
// messages, the remembered folder, the field limits, a report written through the dialog, the
// dialog while a report runs, the choosers, the About box, the template geometry and the
// program's --help and --version. Message
// boxes, the report file chooser and (where a run must be held) the report itself go through the
// dialog's seams; everything the report computes is tested in the core.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <mutex>
#include <optional>

#include "CAboutDlg.h"
#include "CDirectoryBrowse.h"
#include "CdravenorApp.h"
#include "CdravenorDlg.h"
#include "CommandLine.h"
#include "LinDirectory.h"
#include "analyzer.h"
#include "version.h"

using RunFunction = std::function<dravenor::Status(const ReportRequest&, dravenor::DialogRun&)>;
// Lets a std::function travel through a QVariant, which runOutcomeShown_data needs for its column
// of type RunFunction. The macro specialises a Qt template, so it has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(RunFunction)

namespace {

// The expected boxes are spelled the way TestDialog records them, title first: "ERROR" here is the
// box's title, and the text begins after the colon.
const char* const kFolderMessage = "ERROR: You must select the directory your lin files are in.";
const char* const kOutputMessage = "ERROR: You must select the output filename.";
const char* const kPlayerMessage =
    "ERROR: You must specify the player in whose statistics you are interested.";
const char* const kDone = "Done!: Report successfully generated.";

// Two boards with sam and uma as partners: the first is bid to 3N, the second ends after four
// passes. The reports of reportWrittenThroughDialog and doneBoxOpensTheReport are made from it.
const char* const kFixtureLin =
    "vg|T,IMP Pairs,P,1,2,a,0,b,0|\n"
    "rs|3NN=,P|\n"
    "mp|5,,--,|\n"
    "qx|o1|pn|sam,tom,uma,vic|st||md|3S9HA6DAJ5CAKQT762,SAKQ865H9D8743C53,SJ72HKQJ872DKQT9C,"
    "|rh||ah|Board 1|sv|o|mb|1N|mb|p|mb|3N|mb|p|mb|p|mb|p|\n"
    "qx|o2|pn|sam,tom,uma,vic|st||md|4S9HA6DAJ5CAKQT762,SAKQ865H9D8743C53,SJ72HKQJ872DKQT9C,"
    "|rh||ah|Board 2|sv|n|mb|p|mb|p|mb|p|mb|p|\n";

// The dialog with its boxes captured as "title: text", its report file chooser replaced, and
// its report run either the real one or a replacement.
class TestDialog : public CdravenorDlg {
 public:
  // Filled in the order the boxes are shown, so a comparison with a list checks the order and the
  // number of boxes as well as their texts.
  QStringList boxes;
  std::function<bool(QFileDialog&)> fileDialog;  // empty: the user cancels
  RunFunction run;                               // empty: the real report

  bool pressOpenReport = false;  // the user's answer to the "Done!" box
  QStringList opened;            // the reports opened with the desktop's program

  // Returns a copy taken under the lock, because runReport stores the request on the report thread
  // while the test reads it from its own.
  ReportRequest lastRequest() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastRequest;
  }

  // The real report, for replacements that hold the run and then let it go on.
  dravenor::Status realReport(const ReportRequest&, dravenor::DialogRun& platform) {
    // The class name in front makes this a direct call of the base version. A plain runReport call
    // would come back to the override below and, with a replacement that uses realReport, never
    // end.
    return CdravenorDlg::runReport(platform);
  }

 protected:
  void showMessage(const QString& text, const QString& title) override {
    boxes.append(title + QStringLiteral(": ") + text);
  }
  bool showDone(const QString& text, const QString& title) override {
    boxes.append(title + QStringLiteral(": ") + text);
    return pressOpenReport;
  }
  void openReport(const QString& path) override { opened.append(path); }
  // An empty std::function tests false, so without a replacement the chooser counts as cancelled
  // and the dialog passed in is not touched.
  bool execFileDialog(QFileDialog& dialog) override { return fileDialog && fileDialog(dialog); }
  dravenor::Status runReport(dravenor::DialogRun& report) override {
    {
      // The lock lives only in this inner block. Held across the run below, it would make
      // lastRequest wait for as long as a Gate holds the report.
      const std::lock_guard<std::mutex> lock(m_mutex);
      m_lastRequest = report.request();
    }
    return run ? run(report.request(), report) : realReport(report.request(), report);
  }

 private:
  std::mutex m_mutex;
  ReportRequest m_lastRequest;
};

// Looks a widget up by type and object name and ends the whole test program when there is none, so
// callers can use the result without a null check. A widget of that name but of another type
// counts as absent.
template <typename T>
T* child(QWidget& dialog, const char* name) {
  T* widget = dialog.findChild<T*>(QLatin1String(name));
  if (!widget) qFatal("no widget %s", name);
  return widget;
}

QLineEdit* edit(QWidget& dialog, const char* name) { return child<QLineEdit>(dialog, name); }
QPushButton* button(QWidget& dialog, const char* name) { return child<QPushButton>(dialog, name); }

// This order is the meaning of every list given to fill or returned by fields: folder, report
// file, player, partner, first and second opponent.
const char* const kEditNames[] = {"linDirectoryEdit", "outputFileEdit", "playerEdit",
                                  "partnerEdit",      "opponent1Edit",  "opponent2Edit"};
// The order is the tab order, which focusTabOrderAndEnter compares against, starting with the
// button that has the focus when the dialog opens. The progress bar is left out because it takes
// no part in the enabling or the tabbing.
const char* const kControlNames[] = {
    "generateButton", "quitButton",         "linDirectoryEdit", "selectDirectoryButton",
    "outputFileEdit", "selectOutputButton", "exportCheck",      "playerEdit",
    "partnerEdit",    "opponent1Edit",      "opponent2Edit",    "teamsCheck",
    "skipBadCheck",   "recursiveCheck",     "ddCheck"};

// A shorter list leaves the remaining fields as they are: three texts set the folder, the report
// file and the player. More than six would read past the end of kEditNames.
void fill(QWidget& dialog, const QStringList& texts) {
  for (int i = 0; i < texts.size(); ++i) edit(dialog, kEditNames[i])->setText(texts[i]);
}

QStringList fields(QWidget& dialog) {
  QStringList texts;
  for (const char* name : kEditNames) texts.append(edit(dialog, name)->text());
  return texts;
}

// Names come out in the order of kControlNames, so the result can be compared directly with
// allControls() when everything is enabled, or with an empty list when nothing is.
QStringList enabledControls(QWidget& dialog) {
  QStringList names;
  for (const char* name : kControlNames) {
    if (dialog.findChild<QWidget*>(QLatin1String(name))->isEnabled()) names.append(name);
  }
  return names;
}

QStringList allControls() {
  QStringList names;
  for (const char* name : kControlNames) names.append(name);
  return names;
}

// The folder remembered in the settings, or a null text when none is.
QString storedFolder() {
  // Reads the key directly instead of through load_lin_directory, so the tests see exactly what
  // was stored, without that function's length limit.
  const QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Calderwick", "velmora");
  return store.value("lin_directory/Default").toString();
}

// The checks in here return from this helper only: a failure is recorded against the running test,
// but the caller carries on with its next statement.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

// A file that cannot be opened gives a null array, which reportWrittenThroughDialog takes as the
// sign that no report was written.
QByteArray readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return file.readAll();
}

// Holds a report run until the test lets it go.
struct Gate {
  // The two semaphores form a handshake: the report thread releases `entered` once it has arrived
  // and then waits on `released`, while the test waits on the first and later releases the second.
  // Between the two the run is known to be in progress.
  QSemaphore entered;
  QSemaphore released;
  dravenor::DialogRun* run = nullptr;  // the run held, once entered

  // Wraps `then` so that it starts only after the test has opened the gate; its return value
  // becomes the outcome of the run. The function returned keeps a pointer to this Gate, which must
  // therefore outlive the run.
  RunFunction holding(
      std::function<dravenor::Status(const ReportRequest&, dravenor::DialogRun&)> then) {
    return [this, then](const ReportRequest& request, dravenor::DialogRun& platform) {
      // Reported before the hold, so that the progress bar has a known state, one file of three,
      // while the test looks at it.
      platform.progress(1, 3);
      // Set before `entered` is released: the semaphore then guarantees that a test which has
      // acquired it sees the pointer, without another lock.
      run = &platform;
      entered.release();
      // Blocks the report thread alone. The test's thread keeps its event loop and can click,
      // close and repaint the dialog in the meantime.
      released.acquire();
      return then(request, platform);
    };
  }
};

}  // namespace

// Qt Test finds the private slots by name: initTestCase runs once at the start, a slot ending in
// _data supplies the rows of the test it is named after, and init and cleanup run around every
// row. State shared between tests is therefore limited to the members below, the current
// directory, the settings and the static chooser, and init and cleanup reset what tests change
// there.
class DialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void generateChecksFieldsInOrder_data();
  void generateChecksFieldsInOrder();
  void folderThatCannotBeStoredIsReported();
  void folderRememberedAcrossDialogs();
  void checkBoxesRememberedAndHandedOn();
  void longStoredFolderIgnored_data();
  void longStoredFolderIgnored();
  void fieldLimits_data();
  void fieldLimits();

  void namesTypedFindTheirBoardsInEitherSpelling();
  void reportWrittenThroughDialog_data();
  void reportWrittenThroughDialog();
  void runOutcomeShown_data();
  void runOutcomeShown();
  void dialogDisabledWhileRunning();
  void closingDuringRunCancels();

  void folderChooser();
  void outputFileChooser();
  void doneBoxOpensTheReport();
  void realBoxesShowPlainTextAndTheirButtons();

  void templateGeometry_data();
  void templateGeometry();
  void focusTabOrderAndEnter();
  void closing_data();
  void closing();
  void aboutBox_data();
  void aboutBox();

  void commandLine_data();
  void commandLine();
  void helpAndVersionNeedNoDisplay_data();
  void helpAndVersionNeedNoDisplay();

 private:
  // Stands in for the user's settings folder; it lasts as long as the test object and is deleted
  // with it.
  QTemporaryDir m_settings;
  // The folder of LIN files for the tests that write a real report. Its one LIN file is written
  // once, so tests must leave it as it is and remove the reports they add.
  QTemporaryDir m_lin;
  QString m_startDirectory;
};

void DialogTest::initTestCase() {
  QVERIFY(m_settings.isValid());
  QVERIFY(m_lin.isValid());
  QStandardPaths::setTestModeEnabled(true);
  // Has to come before the first QSettings object is made, since the path applies only to objects
  // created afterwards. From here on the dialogs under test read and write the temporary folder,
  // not the settings of whoever runs the tests.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
  writeFile(m_lin.filePath("club.lin"), kFixtureLin);
  // Kept because choosing a folder in the dialog changes the current directory of the whole
  // process; cleanup goes back to this one.
  m_startDirectory = QDir::currentPath();
}

void DialogTest::init() {
  // Every row starts as a first run, with no folder, names or check boxes remembered. The
  // temporary object is destroyed at the end of the statement, and that writes the emptied
  // settings out before a dialog reads them.
  QSettings(QSettings::NativeFormat, QSettings::UserScope, "Calderwick", "velmora").clear();
}

void DialogTest::cleanup() {
  // folderChooser installs a chooser that refers to its own local variables. It is static and
  // would outlive them, so it is taken out after every test.
  CDirectoryBrowse::SetChooser({});
  QDir::setCurrent(m_startDirectory);
  // Several tests use this name, and closingDuringRunCancels asserts that the file does not exist.
  // Removing a file that is not there does no harm.
  QFile::remove(m_lin.filePath("report.txt"));
}

// Each of the first three rows leaves one field empty, so the box shown tells which check stopped
// the click. The column "stored" pins down the order: without a folder nothing is remembered,
// while a missing report file or player is noticed only after "/lin" has been stored.
void DialogTest::generateChecksFieldsInOrder_data() {
  QTest::addColumn<QStringList>("typed");  // folder, report file, player
  QTest::addColumn<QStringList>("boxes");
  QTest::addColumn<QString>("stored");
  QTest::addColumn<bool>("runs");

  QTest::newRow("no folder") << QStringList{"", "r.txt", "sam"} << QStringList{kFolderMessage}
                             << QString() << false;
  QTest::newRow("no report file") << QStringList{"/lin", "", "sam"} << QStringList{kOutputMessage}
                                  << "/lin" << false;
  QTest::newRow("no player") << QStringList{"/lin", "r.txt", ""} << QStringList{kPlayerMessage}
                             << "/lin" << false;
  // Only an empty field counts as missing. Blanks pass all three checks, are stored and handed on
  // untrimmed, and the run goes ahead.
  QTest::newRow("blanks are text")
      << QStringList{" /lin ", " ", "  "} << QStringList{kDone} << " /lin " << true;
}

void DialogTest::generateChecksFieldsInOrder() {
  QFETCH(QStringList, typed);
  QFETCH(QStringList, boxes);
  QFETCH(QString, stored);
  QFETCH(bool, runs);

  TestDialog dlg;
  bool ran = false;
  // Replaces the report, so "/lin" need not exist. The flag is set on the report thread and read
  // below only after the run has ended.
  dlg.run = [&ran](const ReportRequest&, dravenor::DialogRun&) {
    ran = true;
    return dravenor::Status::Ok();
  };
  const QStringList all = typed + QStringList{"uma", "vic", "wes"};
  fill(dlg, all);
  QTest::mouseClick(button(dlg, "generateButton"), Qt::LeftButton);
  // The end of a run reaches the dialog through the event loop, which this macro keeps turning
  // while it waits. Where a check refused the fields no run was started and it passes at once.
  QTRY_VERIFY(!dlg.isRunning());

  QCOMPARE(dlg.boxes, boxes);
  QCOMPARE(storedFolder(), stored);
  QCOMPARE(ran, runs);
  // Neither a refusal nor a finished run may alter what the user typed.
  QCOMPARE(fields(dlg), all);
  if (runs) {
    const ReportRequest r = dlg.lastRequest();
    const QStringList handed{
        QString::fromStdString(r.lin_directory),     QString::fromStdString(r.output_path),
        QString::fromStdString(r.players.player),    QString::fromStdString(r.players.partner),
        QString::fromStdString(r.players.opponent1), QString::fromStdString(r.players.opponent2)};
    // The report name without a folder is taken in the LIN folder, and made absolute.
    QStringList expected = all;
    // Follows the dialog's two steps. For the folder " /lin " and the name " ", filePath gives "
    // /lin / "; that starts with a blank, not a slash, so it is relative and the current directory
    // is put in front of it.
    expected[1] = QDir::current().absoluteFilePath(QDir(all[0]).filePath(all[1]));
    QCOMPARE(handed, expected);
  }
}

void DialogTest::folderThatCannotBeStoredIsReported() {
  // A directory where the settings file should be makes every write of it fail.
  const QString blocker = m_settings.filePath("Calderwick/velmora.conf");
  // An earlier test may have left a real settings file under this name, and mkpath cannot create a
  // directory where a file stands.
  QFile::remove(blocker);
  QVERIFY(QDir().mkpath(blocker));
  TestDialog dlg;
  // The report file is left empty on purpose: the click ends at that check, so no run starts and
  // nothing has to be waited for.
  fill(dlg, {"/lin", "", "sam"});
  QTest::mouseClick(button(dlg, "generateButton"), Qt::LeftButton);
  // Cleared away before the comparison, because a failing QCOMPARE returns from the test at once
  // and would leave the directory in the way of every later test that stores something.
  QVERIFY(QDir(blocker).removeRecursively());

  // Two boxes, in this order: failing to store the folder is reported but does not end the click,
  // and the check of the report file still follows.
  QCOMPARE(dlg.boxes,
           QStringList({"ERROR: " + QString::fromLatin1(kLinDirectoryNotStored), kOutputMessage}));
}

void DialogTest::folderRememberedAcrossDialogs() {
  // Chosen to be damaged by careless handling: a trailing slash and blank that trimming would
  // lose, and a letter beyond ASCII that a wrong encoding would change. The empty report file
  // keeps the click from starting a run.
  const QStringList typed{
      "/data/lin files/ ", "", "B. Str\u00e4ter", "Maximilian Featherstonehaughes", "uma", "vic"};
  {
    // The inner block destroys the first dialog before the second is built, so whatever the second
    // shows can only have come from the settings.
    TestDialog first;
    QCOMPARE(fields(first), QStringList({"", "", "", "", "", ""}));
    fill(first, typed);
    QTest::mouseClick(button(first, "generateButton"), Qt::LeftButton);
  }
  // The folder and the player's and partner's names; not the report file or the opponents.
  TestDialog second;
  // typed[1] is empty in any case, so the opponents are the telling part: "uma" and "vic" were
  // typed and must come back empty.
  QCOMPARE(fields(second), QStringList({typed[0], "", typed[2], typed[3], "", ""}));
}

void DialogTest::checkBoxesRememberedAndHandedOn() {
  {
    TestDialog first;
    auto* teams = child<QCheckBox>(first, "teamsCheck");
    auto* skip = child<QCheckBox>(first, "skipBadCheck");
    auto* recursive = child<QCheckBox>(first, "recursiveCheck");
    auto* exporting = child<QCheckBox>(first, "exportCheck");
    auto* dd = child<QCheckBox>(first, "ddCheck");
    // The captions are checked along with the state, since the user knows a check box only by its
    // text.
    QCOMPARE(dd->text(), QString("Double-dummy analysis"));
    QVERIFY(!dd->isChecked());
    QCOMPARE(teams->text(), QString("Count team matches"));
    QCOMPARE(skip->text(), QString("Skip broken files"));
    QCOMPARE(recursive->text(), QString("Include subfolders"));
    QCOMPARE(exporting->text(), QString("Export boards"));
    QVERIFY(!teams->isChecked());
    QVERIFY(!skip->isChecked());
    QVERIFY(!recursive->isChecked());
    QVERIFY(!exporting->isChecked());
    bool ran = false;
    first.run = [&ran](const ReportRequest& request, dravenor::DialogRun&) {
      // One flag gathers all five check boxes. "Skip broken files" stays off while the others are
      // on, so a mix-up between it and another box shows. The exported boards go beside the report
      // under its name with another extension: "r.txt" in "/lin" gives "/lin/r.csv".
      ran = request.options.teams && !request.options.skip_bad && request.options.recursive &&
            request.options.boards_path == "/lin/r.csv" && request.double_dummy;
      return dravenor::Status::Ok();
    };
    QTest::mouseClick(teams, Qt::LeftButton);
    QTest::mouseClick(recursive, Qt::LeftButton);
    QTest::mouseClick(exporting, Qt::LeftButton);
    QTest::mouseClick(dd, Qt::LeftButton);
    fill(first, {"/lin", "r.txt", "sam"});
    QTest::mouseClick(button(first, "generateButton"), Qt::LeftButton);
    QTRY_VERIFY(!first.isRunning());
    // Checked after the wait, because the flag is computed on the report thread; it also fails if
    // the replacement was never called.
    QVERIFY(ran);
  }
  TestDialog second;
  // The same mixture of on and off must return in a new dialog, which shows that each box is
  // stored under a key of its own.
  QVERIFY(child<QCheckBox>(second, "teamsCheck")->isChecked());
  QVERIFY(!child<QCheckBox>(second, "skipBadCheck")->isChecked());
  QVERIFY(child<QCheckBox>(second, "recursiveCheck")->isChecked());
  QVERIFY(child<QCheckBox>(second, "exportCheck")->isChecked());
  QVERIFY(child<QCheckBox>(second, "ddCheck")->isChecked());
}

void DialogTest::longStoredFolderIgnored_data() {
  QTest::addColumn<QString>("stored");
  QTest::addColumn<QString>("shown");
  // The slash and 998 letters make 999 characters, the longest text read back. One more letter
  // gives 1 000, and the field stays empty.
  const QString longest = "/" + QString(998, 'x');
  QTest::newRow("999 characters") << longest << longest;
  QTest::newRow("1000 characters") << longest + "x" << QString();
}

void DialogTest::longStoredFolderIgnored() {
  QFETCH(QString, stored);
  QFETCH(QString, shown);
  // Saving accepts any length and must succeed in both rows; the limit is applied when the dialog
  // loads the text.
  QVERIFY(save_lin_directory(stored));
  TestDialog dlg;
  QCOMPARE(edit(dlg, "linDirectoryEdit")->text(), shown);
}

void DialogTest::fieldLimits_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("kept");
  // Names as long as real ones, up to the 1 023 characters a folder's text may have.
  const QString thirty = "Maximilian Featherstonehaughes";
  // The name fields hold exactly this many characters. With four more, 1 027 are typed and the
  // first 1 023 are kept.
  const QString longest(1023, 'n');
  for (const char* name : {"playerEdit", "partnerEdit", "opponent1Edit", "opponent2Edit"}) {
    QTest::newRow(qPrintable(QString(name) + " 30")) << name << thirty << thirty;
    QTest::newRow(qPrintable(QString(name) + " 1100")) << name << longest + "nnnn" << longest;
  }
  // 1 101 characters, past the limit of the names: both path fields must take all of them.
  const QString path = "/" + QString(1100, 'p');
  QTest::newRow("linDirectoryEdit") << "linDirectoryEdit" << path << path;
  QTest::newRow("outputFileEdit") << "outputFileEdit" << path << path;
}

void DialogTest::fieldLimits() {
  QFETCH(QString, field);
  QFETCH(QString, typed);
  QFETCH(QString, kept);
  TestDialog dlg;
  QLineEdit* target = edit(dlg, field.toLatin1().constData());
  // Typed key by key into the real field, so the limit is met the way a user meets it: keys beyond
  // the last permitted character have no effect.
  QTest::keyClicks(target, typed);
  QCOMPARE(target->text(), kept);
}

// Types `text` as a keyboard does, letters beyond ASCII too (QTest::keyClicks takes ASCII only).
void typeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    // For letters, Qt's key codes are the capital's Unicode value: "a" gives 0x41, and U+00E4
    // gives 0xC4. The character itself travels separately as the event's text, and that is what
    // the field inserts.
    const auto key = static_cast<Qt::Key>(c.toUpper().unicode());
    QTest::sendKeyEvent(QTest::Press, widget, key, QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, key, QString(c), Qt::NoModifier);
  }
}

// A board of `player` (South) with `partner` (North), the names in the bytes given.
QByteArray boardOf(const QByteArray& player, const QByteArray& partner) {
  return "vg|T,IMP Pairs,P,1,1,a,0,b,0|\nrs|3NS=|\nmp|5,|\nqx|o1|pn|" + player + ",tom," + partner +
         ",vic|st||md|3SAKQ,HJ,DA,C2|rh||ah|Board 1|sv|o|mb|1N|mb|p|mb|3N|mb|p|mb|p|mb|p|\n";
}

void DialogTest::namesTypedFindTheirBoardsInEitherSpelling() {
  const QString player = QStringLiteral("B. Str\u00e4ter");
  const QString partner = QStringLiteral("Maximilian Featherstonehaughes");
  // A folder of its own, so that these two boards are the only ones counted.
  QTemporaryDir lin;
  // The same board twice, differing only in the name's bytes: U+00E4 is the single byte E4 in
  // Latin-1 and the pair C3 A4 in UTF-8. If one spelling were missed, the total would be 5 over
  // one board, not 10 over two.
  writeFile(lin.filePath("old.lin"), boardOf(player.toLatin1(), partner.toLatin1()));
  writeFile(lin.filePath("new.lin"), boardOf(player.toUtf8(), partner.toUtf8()));
  TestDialog dlg;
  // Sets only the folder and the report file; the names are typed afterwards, to send the accented
  // letter through the field's own key handling.
  fill(dlg, {lin.path(), "r.txt"});
  typeText(edit(dlg, "playerEdit"), player);
  typeText(edit(dlg, "partnerEdit"), partner);
  QCOMPARE(edit(dlg, "playerEdit")->text(), player);
  QCOMPARE(edit(dlg, "partnerEdit")->text(), partner);
  QTest::mouseClick(button(dlg, "generateButton"), Qt::LeftButton);
  QTRY_VERIFY(!dlg.isRunning());
  QCOMPARE(dlg.boxes, QStringList{kDone});
  // Both boards counted: the one of each spelling, 5 IMPs each.
  QVERIFY(readFile(lin.filePath("r.txt")).contains("IMPS won total: 10.000000/2=5.000000\n"));
}

// The first three rows give bare names, which end up in the LIN folder. The last gives an absolute
// path through a folder that does not exist, so opening the file fails.
void DialogTest::reportWrittenThroughDialog_data() {
  QTest::addColumn<QString>("output");
  QTest::addColumn<QStringList>("boxes");
  QTest::newRow("relative name, in the LIN folder") << "report.txt" << QStringList{kDone};
  QTest::newRow("JSON by its extension") << "report.json" << QStringList{kDone};
  QTest::newRow("HTML by its extension") << "report.HTM" << QStringList{kDone};
  QTest::newRow("unwritable path")
      << m_lin.filePath("missing/report.txt")
      << QStringList{"ERROR: Could not open the specified output file."};
}

void DialogTest::reportWrittenThroughDialog() {
  QFETCH(QString, output);
  QFETCH(QStringList, boxes);

  TestDialog dlg;
  const QStringList typed{m_lin.path(), output, "sam", "uma", "", ""};
  fill(dlg, typed);
  QTest::mouseClick(button(dlg, "generateButton"), Qt::LeftButton);
  QTRY_VERIFY(!dlg.isRunning());
  QCOMPARE(dlg.boxes, boxes);
  QCOMPARE(fields(dlg), typed);
  // The controls must come back after a failed run just as after a successful one.
  QCOMPARE(enabledControls(dlg), allControls());

  // filePath returns an absolute name unchanged, so this one expression finds the report for the
  // bare names and for the absolute path alike.
  const QString path = QDir(m_lin.path()).filePath(output);
  const QByteArray written = readFile(path);
  // Removed as soon as it is read, before a comparison can end the test. cleanup knows only
  // "report.txt", so the JSON and HTML reports have to go here.
  QFile::remove(path);
  if (boxes == QStringList{kDone}) {
    // The command line's report for the same inputs, written beside it.
    const QString expectedPath = m_lin.filePath("expected-" + output);
    dravenor::SystemFileSystem files;
    dravenor::RunObserver quiet;
    dravenor::ReportOptions options;
    // The format is chosen from the same name the dialog was given, so both reports are of one
    // kind.
    options.format = dravenor::format_for_path(output.toStdString());
    // Calls the core directly with the same folder and names. Any difference in the bytes then
    // comes from how the dialog passed its fields on.
    QVERIFY(dravenor::generate_report(m_lin.path().toStdString(), {"sam", "uma", "", ""},
                                      expectedPath.toStdString(), files, quiet, options)
                .ok());
    const QByteArray expected = readFile(expectedPath);
    QFile::remove(expectedPath);
    // Without this, two reports that both failed to be read would compare equal as empty arrays
    // and the test would pass.
    QVERIFY(!expected.isEmpty());
    if (options.format == dravenor::ReportFormat::kHtml) {
      // The page tells when it was made; its start shows the format.
      QVERIFY(written.startsWith("<!DOCTYPE html>"));
    } else {
      QCOMPARE(written, expected);
    }
  } else {
    // A failed run must not leave a file behind, not even an empty one.
    QVERIFY(written.isNull());
  }
}

void DialogTest::runOutcomeShown_data() {
  QTest::addColumn<RunFunction>("run");
  QTest::addColumn<QStringList>("boxes");

  // The engine passes each notice once; the dialog shows them in their order.
  const RunFunction notices = [](const ReportRequest&, dravenor::DialogRun& p) {
    // notice takes the text first and the title second, while the boxes are recorded title first;
    // this call is therefore expected as "Bad strain in to_index.: Error".
    p.notice("Error", "Bad strain in to_index.");
    p.notice("Error", "Unknown bid index.");
    return dravenor::Status::Ok();
  };
  QTest::newRow("notices in order, then success")
      << notices
      << QStringList{"Bad strain in to_index.: Error", "Unknown bid index.: Error", kDone};
  QTest::newRow("a broken file, named with the way round it")
      << RunFunction([](const ReportRequest&, dravenor::DialogRun&) {
           // The box joins the second and third arguments with a colon, then adds an empty line
           // and the hint about skipping broken files. The last two arguments are not added to it.
           return dravenor::Status::Error(dravenor::Status::Code::kBadInput, "/lin/a.lin",
                                          "problem contract: 3Z", "a.lin", "problem contract");
         })
      << QStringList{"ERROR: /lin/a.lin: problem contract: 3Z\n\n" +
                     QString::fromLatin1(dravenor::kSkipBrokenHint)};
  QTest::newRow("cancelled shows nothing")
      << RunFunction([](const ReportRequest&, dravenor::DialogRun& p) {
           // The notice is raised first to show that a cancelled run drops it too: the expected
           // list is empty although something was waiting to be shown.
           p.notice("Error", "Unknown bid index.");
           return dravenor::Status::Error(dravenor::Status::Code::kCancelled, "", "cancelled");
         })
      << QStringList{};
}

void DialogTest::runOutcomeShown() {
  QFETCH(RunFunction, run);
  QFETCH(QStringList, boxes);
  TestDialog dlg;
  // No file is read in these rows: the replacement's status and notices are all the dialog has to
  // go by, so "/lin" and "r.txt" serve only to pass the field checks.
  dlg.run = run;
  fill(dlg, {"/lin", "r.txt", "sam"});
  QTest::mouseClick(button(dlg, "generateButton"), Qt::LeftButton);
  QTRY_VERIFY(!dlg.isRunning());
  QCOMPARE(dlg.boxes, boxes);
}

void DialogTest::dialogDisabledWhileRunning() {
  TestDialog dlg;
  // Needed for the checks on the progress bar: a child widget counts as visible only when its
  // window is shown.
  dlg.show();
  Gate gate;
  dlg.run = gate.holding(
      [](const ReportRequest&, dravenor::DialogRun&) { return dravenor::Status::Ok(); });
  fill(dlg, {"/lin", "r.txt", "sam"});
  auto* progress = child<QProgressBar>(dlg, "progressBar");
  // Hidden before the first run even though the dialog is up.
  QVERIFY(!progress->isVisible());

  QTest::mouseClick(button(dlg, "generateButton"), Qt::LeftButton);
  QVERIFY(gate.entered.tryAcquire(1, 60000));  // bounds a hang, times nothing
  // From here until the gate is opened the report thread is parked, so these checks cannot be
  // overtaken by the end of the run.
  QVERIFY(dlg.isRunning());
  QCOMPARE(enabledControls(dlg), QStringList());
  QVERIFY(progress->isVisible());
  // The progress is reported on the report thread and arrives through the event loop, which did
  // not turn while the semaphore was being waited for. Hence a comparison that retries.
  QTRY_COMPARE(progress->text(), QString("1 of 3 LIN files read"));
  // A double-dummy analysis counts its deals on the same bar.
  gate.run->dd_progress(2, 5);
  QTRY_COMPARE(progress->text(), QString("2 of 5 deals solved double dummy"));
  QTest::keyClick(&dlg, Qt::Key_Return);  // the default button is disabled: no second run
  // Covers the key press above as well: a second click on "Generate Report" or a finished run
  // would have left a box.
  QVERIFY(dlg.boxes.isEmpty());

  gate.released.release();
  QTRY_VERIFY(!dlg.isRunning());
  QCOMPARE(enabledControls(dlg), allControls());
  QVERIFY(!progress->isVisible());
  QCOMPARE(dlg.boxes, QStringList{kDone});
  QVERIFY(dlg.isVisible());  // the dialog stays open after a report
}

void DialogTest::closingDuringRunCancels() {
  TestDialog dlg;
  dlg.show();
  Gate gate;
  // The real report runs once the gate opens, so it is the report's own check of the cancellation
  // that is tested and not a ready-made status.
  dlg.run = gate.holding([&dlg](const ReportRequest& request, dravenor::DialogRun& platform) {
    return dlg.realReport(request, platform);
  });
  fill(dlg, {m_lin.path(), "report.txt", "sam"});
  QTest::mouseClick(button(dlg, "generateButton"), Qt::LeftButton);
  QVERIFY(gate.entered.tryAcquire(1, 60000));  // bounds a hang, times nothing

  // Closes while the report thread is still held. The cancellation is therefore already set when
  // the real report starts, and the outcome does not depend on how fast it runs.
  dlg.close();
  QVERIFY(dlg.isVisible());  // waits for the run to stop
  gate.released.release();
  QTRY_VERIFY(!dlg.isRunning());

  // The close asked for earlier is carried out now that the run has stopped, without a second
  // request.
  QVERIFY(!dlg.isVisible());
  QCOMPARE(dlg.result(), int(QDialog::Rejected));
  // No "Done!" and no error: a run the user gave up ends silently, and without a report file.
  QCOMPARE(dlg.boxes, QStringList());
  QVERIFY(!QFile::exists(m_lin.filePath("report.txt")));
}

void DialogTest::folderChooser() {
  QTemporaryDir first, second;
  // Answers for the three browses in turn. The last is a null text, which stands for a cancelled
  // chooser.
  QStringList picks{first.path(), second.path(), QString()};
  QStringList asked;
  CDirectoryBrowse::SetChooser([&](const QString& title, const QString& start) {
    asked.append(title + " @ " + start);
    return picks.takeFirst();
  });
  // Read before the first click, because each successful pick moves it. It is static, so its value
  // depends on what ran earlier and cannot be written as a constant.
  const QString startBefore = CDirectoryBrowse::StartDirectory();
  TestDialog dlg;
  QLineEdit* folder = edit(dlg, "linDirectoryEdit");
  auto pick = [&] { QTest::mouseClick(button(dlg, "selectDirectoryButton"), Qt::LeftButton); };

  pick();
  QCOMPARE(folder->text(), first.path());
  // Both sides are made canonical because the temporary folder may be reached through a symbolic
  // link, in which case the current directory reads differently from the path that was set.
  QCOMPARE(QDir::current().canonicalPath(), QDir(first.path()).canonicalPath());
  pick();
  QCOMPARE(folder->text(), second.path());
  QCOMPARE(QDir::current().canonicalPath(), QDir(second.path()).canonicalPath());
  pick();  // cancelled
  // Cancelling leaves both the field and the current directory at the second pick.
  QCOMPARE(folder->text(), second.path());
  QCOMPARE(QDir::current().canonicalPath(), QDir(second.path()).canonicalPath());

  // Each browse opens where the one before picked.
  QCOMPARE(asked, QStringList({"Lin file directory @ " + startBefore,
                               "Lin file directory @ " + first.path(),
                               "Lin file directory @ " + second.path()}));
  QVERIFY(storedFolder().isNull());  // choosing is not generating: nothing is remembered
}

void DialogTest::outputFileChooser() {
  TestDialog dlg;
  QLineEdit* output = edit(dlg, "outputFileEdit");
  QString settings;
  dlg.fileDialog = [&](QFileDialog& dialog) {
    // Collects the chooser's settings in one text so that they are compared in one place. It opens
    // in "open" mode but accepts any file name, so a report that does not exist yet can be named.
    settings = QStringLiteral("%1 %2 %3 %4")
                   .arg(dialog.acceptMode() == QFileDialog::AcceptOpen ? "open" : "save")
                   .arg(dialog.fileMode() == QFileDialog::AnyFile ? "any-file" : "other")
                   .arg(dialog.nameFilters().join(';'), dialog.defaultSuffix());
    // Selected without an extension; the default suffix must complete it to "week1.txt".
    dialog.selectFile(m_lin.filePath("week1"));
    return true;
  };
  QTest::mouseClick(button(dlg, "selectOutputButton"), Qt::LeftButton);
  QCOMPARE(settings, QString("open any-file Text files (*.txt);HTML files (*.html *.htm);"
                             "JSON files (*.json) txt"));
  QCOMPARE(output->text(), m_lin.filePath("week1.txt"));

  // Choosing another kind of file gives a bare name that kind's extension.
  for (const auto& [filter, suffix] :
       {std::pair{"HTML files (*.html *.htm)", "html"}, std::pair{"JSON files (*.json)", "json"}}) {
    // The capture `filter = filter` makes a copy under the same name, since C++17 does not let a
    // lambda capture a structured binding directly.
    dlg.fileDialog = [&, filter = filter](QFileDialog& dialog) {
      dialog.selectNameFilter(filter);
      emit dialog.filterSelected(filter);  // as the dialog does when the user picks it
      dialog.selectFile(m_lin.filePath("week2"));
      return true;
    };
    QTest::mouseClick(button(dlg, "selectOutputButton"), Qt::LeftButton);
    QCOMPARE(output->text(), m_lin.filePath(QStringLiteral("week2.") + suffix));
  }

  dlg.fileDialog = nullptr;  // cancelled
  QTest::mouseClick(button(dlg, "selectOutputButton"), Qt::LeftButton);
  // The field keeps what the last round of the loop chose, the JSON name.
  QCOMPARE(output->text(), m_lin.filePath("week2.json"));
}

void DialogTest::doneBoxOpensTheReport() {
  // A fresh dialog for each answer, so the lists of boxes and opened reports start empty.
  for (const bool press : {false, true}) {
    TestDialog dlg;
    dlg.pressOpenReport = press;
    fill(dlg, {m_lin.path(), "report.txt", "sam"});
    QTest::mouseClick(button(dlg, "generateButton"), Qt::LeftButton);
    QTRY_VERIFY(!dlg.isRunning());
    QCOMPARE(dlg.boxes, QStringList{kDone});
    // The report was typed as a bare name but must be opened by its full path in the LIN folder.
    // With plain OK nothing is opened.
    QCOMPARE(dlg.opened, press ? QStringList{m_lin.filePath("report.txt")} : QStringList());
  }
}

void DialogTest::realBoxesShowPlainTextAndTheirButtons() {
  // The real boxes, answered by a timer once they are up: texts from files are plain text, and
  // the "Done!" box has OK as its default beside "Open Report".
  struct Boxes : CdravenorDlg {
    using CdravenorDlg::showDone;
    using CdravenorDlg::showMessage;
  } boxes;
  QStringList seen;
  const auto answer = [&](const char* press) {
    // Must be armed before the box is shown, because showing it blocks. The timer can fire only
    // when the box's own event loop runs, and by then the box is the active modal widget.
    QTimer::singleShot(0, [&seen, press] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      QStringList buttons;
      for (QAbstractButton* b : box->buttons()) buttons.append(b->text());
      // The layout order of buttons differs between desktops; sorted, the list is the same
      // everywhere.
      buttons.sort();
      seen.append(QStringLiteral("%1|%2|%3|%4|%5")
                      .arg(box->windowTitle(), box->text(),
                           box->textFormat() == Qt::PlainText ? "plain" : "rich", buttons.join(','),
                           box->defaultButton() ? box->defaultButton()->text() : "none"));
      // Pressing the button with the given text ends the box and lets the blocked call return with
      // the answer.
      for (QAbstractButton* b : box->buttons()) {
        if (b->text() == QLatin1String(press)) b->click();
      }
    });
  };
  answer("OK");
  boxes.showMessage("<b>bold.lin</b>", "problem contract");
  answer("OK");
  QVERIFY(!boxes.showDone("Report successfully generated.", "Done!"));
  answer("Open Report");
  QVERIFY(boxes.showDone("Report successfully generated.", "Done!"));
  // Each entry reads title, text, format, buttons and default button. The tags in the first come
  // back literally, as plain text must, and its lone OK has no default set. The outer parentheses
  // are needed because the macro would otherwise split its arguments at the commas inside the
  // braces.
  QCOMPARE(seen, (QStringList{"problem contract|<b>bold.lin</b>|plain|OK|none",
                              "Done!|Report successfully generated.|plain|OK,Open Report|OK",
                              "Done!|Report successfully generated.|plain|OK,Open Report|OK"}));
}

void DialogTest::templateGeometry_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QRect>("units");
  // Left, top, width and height in dialog units, not pixels; the test converts them with the font
  // actually in use, so the rows hold for any font.
  QTest::newRow("generateButton") << "generateButton" << QRect(355, 7, 71, 30);
  QTest::newRow("quitButton") << "quitButton" << QRect(373, 249, 53, 22);
  QTest::newRow("linDirectoryEdit") << "linDirectoryEdit" << QRect(15, 26, 253, 14);
  QTest::newRow("selectOutputButton") << "selectOutputButton" << QRect(271, 60, 50, 14);
  QTest::newRow("exportCheck") << "exportCheck" << QRect(327, 62, 90, 10);
  QTest::newRow("opponent2Edit") << "opponent2Edit" << QRect(112, 146, 61, 14);
  // The check boxes below the template's controls, the progress bar below them.
  QTest::newRow("teamsCheck") << "teamsCheck" << QRect(18, 168, 120, 10);
  QTest::newRow("skipBadCheck") << "skipBadCheck" << QRect(18, 182, 120, 10);
  QTest::newRow("recursiveCheck") << "recursiveCheck" << QRect(18, 196, 120, 10);
  QTest::newRow("ddCheck") << "ddCheck" << QRect(140, 196, 120, 10);
  QTest::newRow("progressBar") << "progressBar" << QRect(16, 212, 305, 12);
  // An empty name stands for the dialog itself, of which only the size is compared.
  QTest::newRow("the dialog") << "" << QRect(0, 0, 433, 278);
}

void DialogTest::templateGeometry() {
  QFETCH(QString, control);
  QFETCH(QRect, units);
  TestDialog dlg;
  // Windows' dialog base units: the average width of the letters, rounded, and the height.
  const QFontMetrics metrics(dlg.font());
  const int letters =
      metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // Rounds a 52nd of the total width to the nearest pixel in integers: 312 gives 12, then 13 / 2 =
  // 6, and 338 gives 13, then 14 / 2 = 7, for an average of 6.5.
  const int bx = (letters / 26 + 1) / 2;
  const int by = metrics.height();
  // Scales and rounds to nearest, halves upwards. With a base of 6, the left edge 355 gives (2 *
  // 355 * 6 + 4) / 8 = 533 for an exact 532.5. It is worked out here and not taken from
  // DialogUnits, so an error there would show.
  auto px = [](int u, int base, int per) { return (2 * u * base + per) / (2 * per); };
  const QRect expected(px(units.x(), bx, 4), px(units.y(), by, 8), px(units.width(), bx, 4),
                       px(units.height(), by, 8));
  if (control.isEmpty()) {
    // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
    QCOMPARE(dlg.minimumSize(), expected.size());
    QCOMPARE(dlg.maximumSize(), expected.size());
  } else {
    QCOMPARE(dlg.findChild<QWidget*>(control)->geometry(), expected);
  }
}

void DialogTest::focusTabOrderAndEnter() {
  TestDialog dlg;
  dlg.show();
  QApplication::setActiveWindow(&dlg);
  // Widgets hold the keyboard focus only in the active window, so the keys below would go nowhere
  // before this.
  QVERIFY(QTest::qWaitForWindowActive(&dlg));
  QVERIFY(button(dlg, "generateButton")->isDefault());

  QStringList order;
  // Goes one step beyond the 15 controls: the sixteenth name must be "generateButton" again, which
  // proves that the chain closes without passing through a control missing from the list.
  for (std::size_t i = 0; i <= std::size(kControlNames); ++i) {
    order.append(QApplication::focusWidget()->objectName());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  QCOMPARE(order, allControls() + QStringList{"generateButton"});

  // Enter in a field presses "Generate Report".
  QLineEdit* player = edit(dlg, "playerEdit");
  player->setFocus();
  QTest::keyClick(player, Qt::Key_Return);
  // All fields are empty, so the click stops at the first check. The box proves the button was
  // pressed, and no run has to be waited for.
  QCOMPARE(dlg.boxes, QStringList{kFolderMessage});
  QVERIFY(dlg.isVisible());
}

void DialogTest::closing_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("Quit") << "Quit";
  QTest::newRow("Escape") << "Escape";
  QTest::newRow("window close button") << "close";
}

void DialogTest::closing() {
  QFETCH(QString, how);
  TestDialog dlg;
  dlg.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dlg));
  // Exactly one of the three applies per row. All must end the same way: hidden at once, as no
  // report is running, and with the rejected result.
  if (how == "Quit") QTest::mouseClick(button(dlg, "quitButton"), Qt::LeftButton);
  if (how == "Escape") QTest::keyClick(&dlg, Qt::Key_Escape);
  if (how == "close") dlg.close();
  QVERIFY(!dlg.isVisible());
  QCOMPARE(dlg.result(), int(QDialog::Rejected));
}

void DialogTest::aboutBox_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("F1") << "F1";
  QTest::newRow("context menu") << "menu";
}

void DialogTest::aboutBox() {
  QFETCH(QString, how);
  TestDialog dlg;
  dlg.show();
  QApplication::setActiveWindow(&dlg);
  QVERIFY(QTest::qWaitForWindowActive(&dlg));

  // Answers the context menu with the entry's mnemonic, then reads and closes the About box.
  QString seen;
  // The menu and the About box each block the call that opens them until they are closed. A
  // repeating timer still fires inside their event loops and can answer whichever is up.
  QTimer driver;
  connect(&driver, &QTimer::timeout, [&] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      QStringList entries;
      for (QAction* a : menu->actions()) entries.append(a->text());
      // Noted before the key is sent, because the key closes the menu and the entries can no
      // longer be read from it.
      seen += entries.join('|') + " > ";
      // The mnemonic marked by the ampersand in "&About dravenor...".
      QTest::keyClick(menu, Qt::Key_A);
    } else if (auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget())) {
      // Everything is read before the click that closes the box; that click is also what lets the
      // blocked key press or menu event return.
      auto* ok = button(*about, "okButton");
      seen += about->windowTitle() + " / " + child<QLabel>(*about, "versionLabel")->text() +
              (ok->isDefault() ? " / OK default" : "") +
              (child<QLabel>(*about, "aboutIcon")->pixmap().isNull() ? "" : " / icon");
      QTest::mouseClick(ok, Qt::LeftButton);
    }
  });
  driver.start(10);
  if (how == "F1") {
    QTest::keyClick(&dlg, Qt::Key_F1);
  } else {
    // The event needs the position twice, inside the dialog and on the screen, where the menu is
    // to open.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 200),
                            dlg.mapToGlobal(QPoint(20, 200)));
    QApplication::sendEvent(&dlg, &event);
  }
  driver.stop();

  const QString about = "About dravenor / dravenor Version 1.0 / OK default / icon";
  // F1 leads straight to the box. The other way the menu's single entry comes first, which also
  // shows that the menu holds nothing else.
  QCOMPARE(seen, how == "F1" ? about : "&About dravenor... > " + about);
  QVERIFY(dlg.isVisible());
}

void DialogTest::commandLine_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("answer");  // "help", "version", or empty when the dialog opens
  QTest::newRow("none") << QStringList{"dravenor"} << "";
  QTest::newRow("--help") << QStringList{"dravenor", "--help"} << "help";
  QTest::newRow("-h") << QStringList{"dravenor", "-h"} << "help";
  QTest::newRow("--version") << QStringList{"dravenor", "--version"} << "version";
  QTest::newRow("-v") << QStringList{"dravenor", "-v"} << "version";
  // Unknown arguments must not hide the help. "-style" is read as the single letters s, t, y, l
  // and e, none of which is h or v, and "fusion" as a plain argument, so parsing still reaches
  // "--help".
  QTest::newRow("help among Qt's options")
      << QStringList{"dravenor", "-style", "fusion", "--help"} << "help";
  QTest::newRow("the screenshot") << QStringList{"dravenor", "--screenshot", "d.png"} << "";
  // Neither an unknown option nor a file name is answered with a complaint: the result is empty
  // and the dialog would open.
  QTest::newRow("unknown option and a file")
      << QStringList{"dravenor", "--colour", "week1.lin"} << "";
}

void DialogTest::commandLine() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, answer);
  const std::optional<QString> text = helpOrVersionText(arguments);
  // An answer must be present exactly when the row expects one; this also makes it valid to
  // dereference `text` below.
  QCOMPARE(text.has_value(), !answer.isEmpty());
  if (answer == "version") QCOMPARE(*text, QString("dravenor %1\n").arg(dravenor::kVersion));
  if (answer == "help") {
    // The usage line must carry the name from the first argument, not that of the running test
    // program.
    QVERIFY2(text->startsWith("Usage: dravenor [options]\n"), qPrintable(*text));
    for (const char* option : {"-h, --help", "-v, --version"}) QVERIFY(text->contains(option));
    QVERIFY(!text->contains("screenshot"));  // an internal option, not offered
  }
}

void DialogTest::helpAndVersionNeedNoDisplay_data() {
  QTest::addColumn<QString>("option");
  QTest::addColumn<QString>("start");
  QTest::newRow("--help") << "--help"
                          << "Usage: ";
  // For the version this is the entire line with its end. For the help only the first word is
  // given, as the program's file name follows it.
  QTest::newRow("--version") << "--version" << QString("dravenor %1\n").arg(dravenor::kVersion);
}

// The real program, with a window system that has no display to open: the answer comes all the
// same, and nothing else is tried.
void DialogTest::helpAndVersionNeedNoDisplay() {
  QFETCH(QString, option);
  QFETCH(QString, start);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Asks for the X11 plugin while the two display variables are removed, so a program that tried
  // to open its window system would fail here.
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  QProcess program;
  program.setProcessEnvironment(env);
  program.start(DRAVENOR_DIALOG_PROGRAM, {option});
  // The limit only keeps a hanging program from blocking the tests; a normal answer comes long
  // before it.
  QVERIFY(program.waitForFinished(60000));
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(program.exitCode(), 0);
  const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
  QVERIFY2(out.startsWith(start), qPrintable(out));
  // An empty error output matters as much as the answer: Qt would print its complaint about the
  // display there.
  QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()), QString());
}

int main(int argc, char** argv) {
  // The program's own application class is created first, because no widget can exist without an
  // application object, and it must outlive the dialogs the tests build.
  CdravenorApp app(argc, argv);
  DialogTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "dialog_test.moc"
