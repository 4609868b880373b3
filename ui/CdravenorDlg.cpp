/*
 * Builds the main window, gathers its fields and runs the report on a worker thread, so the window
 * keeps answering. A click on the generate button copies the controls into DialogFields, lets
 * check_fields turn them into a request, and starts a QThread that works on m_run and stores
 * m_result. Counts come back as queued calls that move the progress bar; the thread's finished
 * signal leads to OnReportFinished, which clears the run away and shows its outcome. The thread
 * uses m_run and m_result, so both must outlive it, and closing during a run waits for its end.
 */
#include "CdravenorDlg.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QThread>
#include <QUrl>
#include <utility>

#include "AppIcon.h"
#include "CAboutDlg.h"
#include "CDirectoryBrowse.h"
#include "DialogUnits.h"
#include "LinDirectory.h"
#include "report_dialog.h"

namespace {

const char* const kAboutEntry = "&About dravenor...";  // string 101
// The 1 023 characters a field's text may have: real names run past the template's old 8.
constexpr int kNameLimit = 1023;

// `units` is in the template's dialog units, which du.rect turns into the geometry the widget
// gets. The label belongs to `parent`, which deletes it; the same holds for the other helpers
// below.
QLabel* addLabel(QWidget* parent, const DialogUnits& du, const char* text, QRect units) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setGeometry(du.rect(units.x(), units.y(), units.width(), units.height()));
  return label;
}

QLineEdit* addEdit(QWidget* parent, const DialogUnits& du, const char* name, QRect units) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setGeometry(du.rect(units.x(), units.y(), units.width(), units.height()));
  return edit;
}

QPushButton* addButton(QWidget* parent, const DialogUnits& du, const char* name, const char* text,
                       QRect units) {
  auto* button = new QPushButton(QString::fromLatin1(text), parent);
  button->setObjectName(QLatin1String(name));
  button->setGeometry(du.rect(units.x(), units.y(), units.width(), units.height()));
  return button;
}

QCheckBox* addCheckBox(QWidget* parent, const DialogUnits& du, const char* name, const char* text,
                       QRect units) {
  auto* box = new QCheckBox(QString::fromLatin1(text), parent);
  box->setObjectName(QLatin1String(name));
  box->setGeometry(du.rect(units.x(), units.y(), units.width(), units.height()));
  return box;
}

// Paths go to the core in the encoding the file system calls expect; names as UTF-8, the
// encoding of the LIN files' player lists.
std::string pathText(const QString& path) { return QFile::encodeName(path).toStdString(); }
// Undoes pathText with the same file name encoding; reading the bytes as UTF-8 instead could
// garble a path where the two differ.
QString pathFromText(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}
std::string nameText(const QString& name) { return name.toStdString(); }
QString nameFromText(const std::string& name) { return QString::fromStdString(name); }
QString boxText(const std::string& text) { return QString::fromLocal8Bit(text); }

}  // namespace

CdravenorDlg::CdravenorDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_hIcon(applicationIcon()) {
  setObjectName(QStringLiteral("dravenorDialog"));
  setWindowTitle(QStringLiteral("dravenor"));
  setFont(DialogUnits::templateFont());
  const DialogUnits du(font());

  // Created in the tab order of the template, which is also the order of the focus chain.
  m_generateButton =
      addButton(this, du, "generateButton", "Generate Report", QRect(355, 7, 71, 30));
  m_quitButton = addButton(this, du, "quitButton", "Quit", QRect(373, 249, 53, 22));
  addLabel(this, du, "Directory with LIN files", QRect(16, 14, 73, 8));
  m_linDirectoryEdit = addEdit(this, du, "linDirectoryEdit", QRect(15, 26, 253, 14));
  m_selectDirectoryButton =
      addButton(this, du, "selectDirectoryButton", "Select...", QRect(271, 26, 50, 14));
  addLabel(this, du, "Output file", QRect(17, 48, 35, 8));
  m_outputFileEdit = addEdit(this, du, "outputFileEdit", QRect(16, 60, 252, 14));
  m_selectOutputButton =
      addButton(this, du, "selectOutputButton", "Select...", QRect(271, 60, 50, 14));
  m_exportCheck = addCheckBox(this, du, "exportCheck", "Export boards", QRect(327, 62, 90, 10));
  addLabel(this, du, "Player's name (required)", QRect(18, 92, 86, 8));
  m_playerEdit = addEdit(this, du, "playerEdit", QRect(111, 90, 61, 14));
  addLabel(this, du, "Partner's name (optional)", QRect(18, 111, 86, 8));
  m_partnerEdit = addEdit(this, du, "partnerEdit", QRect(112, 108, 61, 14));
  addLabel(this, du, "Opponent 1 name (optional)", QRect(18, 130, 91, 8));
  m_opponent1Edit = addEdit(this, du, "opponent1Edit", QRect(111, 127, 61, 14));
  addLabel(this, du, "Opponent 2 name (optional)", QRect(18, 148, 93, 8));
  m_opponent2Edit = addEdit(this, du, "opponent2Edit", QRect(112, 146, 61, 14));
  // Below the template's controls, which keep their places.
  m_teamsCheck = addCheckBox(this, du, "teamsCheck", "Count team matches", QRect(18, 168, 120, 10));
  m_skipBadCheck =
      addCheckBox(this, du, "skipBadCheck", "Skip broken files", QRect(18, 182, 120, 10));
  m_recursiveCheck =
      addCheckBox(this, du, "recursiveCheck", "Include subfolders", QRect(18, 196, 120, 10));
  m_ddCheck = addCheckBox(this, du, "ddCheck", "Double-dummy analysis", QRect(140, 196, 120, 10));

  QWidget* tabOrder[] = {m_generateButton,        m_quitButton,     m_linDirectoryEdit,
                         m_selectDirectoryButton, m_outputFileEdit, m_selectOutputButton,
                         m_exportCheck,           m_playerEdit,     m_partnerEdit,
                         m_opponent1Edit,         m_opponent2Edit,  m_teamsCheck,
                         m_skipBadCheck,          m_recursiveCheck, m_ddCheck};
  // Each step links a control to the one before it, so 15 controls need 14 links, the last from
  // m_recursiveCheck to m_ddCheck. A new control has to be put in the list at its place in the
  // chain.
  for (std::size_t i = 1; i < std::size(tabOrder); ++i) {
    setTabOrder(tabOrder[i - 1], tabOrder[i]);
  }

  // Not part of the template: shown below the name fields only while a report runs.
  m_progressBar = new QProgressBar(this);
  m_progressBar->setObjectName(QStringLiteral("progressBar"));
  m_progressBar->setGeometry(du.rect(16, 212, 305, 12));
  m_progressBar->setFormat(QStringLiteral("%v of %m LIN files read"));
  m_progressBar->setVisible(false);

  m_generateButton->setDefault(true);
  connect(m_generateButton, &QPushButton::clicked, this, &CdravenorDlg::OnGenerateReport);
  // Goes to this class's reject, the same way out that Escape and the title bar's close button
  // take, so one place decides what closing means.
  connect(m_quitButton, &QPushButton::clicked, this, &CdravenorDlg::reject);
  connect(m_selectDirectoryButton, &QPushButton::clicked, this, &CdravenorDlg::OnSelectDirectory);
  connect(m_selectOutputButton, &QPushButton::clicked, this, &CdravenorDlg::OnSelectOutputFile);

  // Where there is no system menu, the About box is reached with F1 and from the context menu.
  auto* help = new QShortcut(QKeySequence::HelpContents, this);
  connect(help, &QShortcut::activated, this, [this] { OnSysCommand(IDM_ABOUTBOX); });

  setFixedSize(du.size(433, 278));
  // Comes last, since it fills and focuses controls that must all exist by then.
  OnInitDialog();
}

CdravenorDlg::~CdravenorDlg() {
  // The thread's function still uses m_run and m_result, so it has to end before the members go.
  // Cancelling first keeps the wait from lasting as long as the whole report, and a QThread must
  // not be deleted while it runs.
  if (m_thread) {
    m_run->cancel();
    m_thread->wait();
    delete m_thread;
  }
}

void CdravenorDlg::OnInitDialog() {
  setWindowIcon(m_hIcon);

  for (QLineEdit* name : {m_playerEdit, m_partnerEdit, m_opponent1Edit, m_opponent2Edit}) {
    // Stored names obey the limit too: setText below cuts a longer one to its first 1023
    // characters.
    name->setMaxLength(kNameLimit);
  }

  QString directory;
  const CheckBoxes boxes = load_check_boxes();
  m_teamsCheck->setChecked(boxes.teams);
  m_skipBadCheck->setChecked(boxes.skipBad);
  m_recursiveCheck->setChecked(boxes.recursive);
  m_exportCheck->setChecked(boxes.exportBoards);
  m_ddCheck->setChecked(boxes.doubleDummy);
  // Without a stored folder the field stays empty. The opponents' fields start empty as well,
  // since only the player and the partner are stored.
  if (load_lin_directory(directory) && !directory.isEmpty()) {
    m_linDirectoryEdit->setText(directory);
  }
  const Names names = load_names();
  m_playerEdit->setText(names.player);
  m_partnerEdit->setText(names.partner);

  // The first control in tab order has the focus at start, and no edit text is selected.
  m_generateButton->setFocus();
}

void CdravenorDlg::OnSysCommand(unsigned id) {
  // The low four bits are masked off, as Windows may use them itself in system command ids: 0x0013
  // is compared as 0x0010. IDM_ABOUTBOX must therefore have those bits clear, or it would never
  // match.
  if ((id & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg about(this);
    about.exec();
  }
}

void CdravenorDlg::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* about = menu.addAction(QString::fromLatin1(kAboutEntry));
  about->setObjectName(QStringLiteral("aboutAction"));
  // A menu dismissed without a choice returns null, which is not `about`, so nothing opens.
  if (menu.exec(event->globalPos()) == about) OnSysCommand(IDM_ABOUTBOX);
}

void CdravenorDlg::showMessage(const QString& text, const QString& title) {
  QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, this);
  // Texts from files (a file name, a call) are shown as they are, never read as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

bool CdravenorDlg::showDone(const QString& text, const QString& title) {
  QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  QPushButton* open = box.addButton(QStringLiteral("Open Report"), QMessageBox::ActionRole);
  open->setObjectName(QStringLiteral("openReportButton"));
  // Enter then only closes the box; opening the report takes a deliberate choice.
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
  // An added button has no standard code that exec could return, so the choice is read from the
  // button itself.
  return box.clickedButton() == open;
}

void CdravenorDlg::openReport(const QString& path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool CdravenorDlg::execFileDialog(QFileDialog& dialog) {
  return dialog.exec() == QDialog::Accepted;
}

// Called on the report's thread, so nothing here may touch a widget.
dravenor::Status CdravenorDlg::runReport(dravenor::DialogRun& run) { return run.generate(); }

void CdravenorDlg::show_message(const std::string& text, const std::string& title) {
  showMessage(boxText(text), boxText(title));
}

bool CdravenorDlg::show_done(const std::string& text, const std::string& title) {
  return showDone(boxText(text), boxText(title));
}

void CdravenorDlg::open_report(const std::string& path) { openReport(pathFromText(path)); }

void CdravenorDlg::remember(const dravenor::DialogFields& fields) {
  const bool folder = save_lin_directory(pathFromText(fields.lin_directory));
  // The values are matched to members by position and are all of one type, so a swapped pair would
  // still compile and store the wrong boxes.
  const bool boxes = save_check_boxes(
      {fields.teams, fields.skip_bad, fields.recursive, fields.export_boards, fields.double_dummy});
  const bool names = save_names({nameFromText(fields.player), nameFromText(fields.partner)});
  // Tested only after all three saves have been tried: one that fails does not keep the others
  // from being stored, and several failures give one message.
  if (!folder || !boxes || !names) {
    showMessage(QString::fromLatin1(kLinDirectoryNotStored), QStringLiteral("ERROR"));
  }
}

void CdravenorDlg::OnSelectDirectory() {
  // The empty start folder makes the constructor skip SetStartDirectory, so the chooser opens at
  // the folder of the last pick.
  CDirectoryBrowse browse(QStringLiteral("Lin file directory"), QString(), true);
  if (!browse.ShowChooser()) return;
  m_linDirectoryEdit->setText(browse.GetDirectory());
  // Changes the working directory of the whole process, so a relative path such as report.txt is
  // afterwards resolved against the picked folder.
  QDir::setCurrent(browse.GetDirectory());
}

void CdravenorDlg::OnSelectOutputFile() {
  // The open form of the file dialog, which accepts a name that does not exist yet and does not
  // ask before an existing file is chosen. A name typed without an extension gets the one of
  // the chosen kind of file, which then decides the report's format.
  static const std::pair<const char*, const char*> kFilters[] = {
      {"Text files (*.txt)", "txt"},
      {"HTML files (*.html *.htm)", "html"},
      {"JSON files (*.json)", "json"},
  };
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  for (const auto& [filter, suffix] : kFilters) filters.append(QString::fromLatin1(filter));
  dialog.setNameFilters(filters);
  // Matches the first filter, which is active at the start without a filterSelected signal to
  // announce it.
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  // With the HTML filter chosen, a typed "result" comes back as "result.html", while "result.json"
  // keeps its own extension.
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& chosen) {
    for (const auto& [filter, suffix] : kFilters) {
      if (chosen == QLatin1String(filter)) dialog.setDefaultSuffix(QString::fromLatin1(suffix));
    }
  });
  if (!execFileDialog(dialog)) return;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return;
  m_outputFileEdit->setText(QDir::toNativeSeparators(files.first()));
}

void CdravenorDlg::OnGenerateReport() {
  // A second start would replace m_run while the first thread is still working on it.
  if (isRunning()) return;

  m_linDirectory = m_linDirectoryEdit->text();
  m_outputFile = m_outputFileEdit->text();
  m_player = m_playerEdit->text();
  m_partner = m_partnerEdit->text();
  m_opponent1 = m_opponent1Edit->text();
  m_opponent2 = m_opponent2Edit->text();

  // Filled by position: the order must stay that of DialogFields' members, as neighbours share a
  // type and the compiler would not notice a swap.
  const dravenor::DialogFields fields{
      pathText(m_linDirectory),   pathText(m_outputFile),      nameText(m_player),
      nameText(m_partner),        nameText(m_opponent1),       nameText(m_opponent2),
      m_teamsCheck->isChecked(),  m_skipBadCheck->isChecked(), m_recursiveCheck->isChecked(),
      m_exportCheck->isChecked(), m_ddCheck->isChecked()};
  std::optional<dravenor::ReportRequest> request = dravenor::check_fields(fields, *this);
  // An empty result ends the click before a run or thread exists, and the controls stay enabled.
  if (!request) return;

  // The count comes on the report's thread; the bar is set on the window's.
  m_run = std::make_unique<dravenor::DialogRun>(
      std::move(*request),
      [this](std::size_t filesRead, std::size_t filesTotal) {
        // The counts are captured by value, since the callback has returned by the time the queued
        // call runs. With `this` as context, Qt drops calls still waiting when the dialog is
        // destroyed.
        QMetaObject::invokeMethod(
            this,
            [this, filesRead, filesTotal] {
              OnReportProgress(static_cast<qsizetype>(filesRead),
                               static_cast<qsizetype>(filesTotal));
            },
            Qt::QueuedConnection);
      },
      [this](std::size_t solved, std::size_t total) {
        QMetaObject::invokeMethod(
            this,
            [this, solved, total] {
              OnDdProgress(static_cast<qsizetype>(solved), static_cast<qsizetype>(total));
            },
            Qt::QueuedConnection);
      });
  m_thread = QThread::create([this] { m_result = runReport(*m_run); });
  // Connected before start, so that even a very short run cannot finish unnoticed. The signal
  // comes from the other thread and is queued, so OnReportFinished runs on the window's thread.
  connect(m_thread, &QThread::finished, this, &CdravenorDlg::OnReportFinished);
  setRunning(true);
  m_thread->start();
}

void CdravenorDlg::OnReportProgress(qsizetype filesRead, qsizetype filesTotal) {
  if (!isRunning()) return;
  // The range goes first, because setValue ignores a value outside the current one. With 3 of 40
  // files read the bar says "3 of 40 LIN files read".
  m_progressBar->setRange(0, static_cast<int>(filesTotal));
  m_progressBar->setValue(static_cast<int>(filesRead));
}

void CdravenorDlg::OnDdProgress(qsizetype solved, qsizetype total) {
  if (!isRunning()) return;
  // Stays in place until setRunning puts the wording for files back.
  m_progressBar->setFormat(QStringLiteral("%v of %m deals solved double dummy"));
  m_progressBar->setRange(0, static_cast<int>(total));
  m_progressBar->setValue(static_cast<int>(solved));
}

void CdravenorDlg::OnReportFinished() {
  // The finished signal is sent shortly before the thread has really ended, so it is waited for
  // before the delete. After the wait m_result can be read without a lock.
  m_thread->wait();
  delete m_thread;
  m_thread = nullptr;
  // The local keeps the run alive until show_outcome returns, while m_run is already empty for the
  // next report.
  const std::unique_ptr<dravenor::DialogRun> run = std::move(m_run);
  setRunning(false);

  // A close asked for during the run is carried out now, and the outcome is not shown. The flag is
  // cleared first, so that it cannot close the dialog after a later run.
  if (m_closeRequested) {
    m_closeRequested = false;
    QDialog::reject();
    return;
  }
  run->show_outcome(m_result, *this);
}

void CdravenorDlg::setRunning(bool running) {
  // A control that feeds or starts a report belongs in this list, or it could be changed during a
  // run.
  for (QWidget* w : std::initializer_list<QWidget*>{
           m_generateButton, m_quitButton, m_linDirectoryEdit, m_selectDirectoryButton,
           m_outputFileEdit, m_selectOutputButton, m_playerEdit, m_partnerEdit, m_opponent1Edit,
           m_opponent2Edit, m_teamsCheck, m_skipBadCheck, m_recursiveCheck, m_exportCheck,
           m_ddCheck}) {
    w->setEnabled(!running);
  }
  m_progressBar->setFormat(QStringLiteral("%v of %m LIN files read"));
  // Until the first count arrives the bar shows that work is going on.
  m_progressBar->setRange(0, 0);
  m_progressBar->setVisible(running);
  // Disabling a control takes the focus from it, so the focus is given back once the controls work
  // again.
  if (!running) m_generateButton->setFocus();
}

// During a run this only notes the wish and asks the run to stop; the window stays open, and
// OnReportFinished closes it when the thread has ended. Asking again meanwhile does no more than
// repeat the request.
void CdravenorDlg::reject() {
  if (isRunning()) {
    m_closeRequested = true;
    m_run->cancel();
    return;
  }
  QDialog::reject();
}
