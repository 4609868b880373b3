// The main dialog (template 102): the LIN file directory and the report file, each with its
// "Select..." button, the player's name and the optional partner's and opponents' names, the
// check boxes, and "Generate Report", which checks the fields, remembers the directory, the
// player's and partner's names and the check boxes, and writes the report.
// The report runs on a thread of its own; while it runs the fields and buttons are disabled and a
// progress bar counts the LIN files read.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>
#include <memory>
#include <string>

#include "report_dialog.h"
#include "status.h"

class QCheckBox;
class QFileDialog;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QThread;

using ReportRequest = dravenor::ReportRequest;

// The Qt view of the dialog: the checks, the run and the boxes after it are report_dialog's.
class CdravenorDlg : public QDialog, private dravenor::DialogView {
  Q_OBJECT

 public:
  // The command of the "About dravenor..." entry of the system menu.
  static constexpr unsigned IDM_ABOUTBOX = 0x10;

  explicit CdravenorDlg(QWidget* parent = nullptr);
  // Cancels a running report and waits for it.
  ~CdravenorDlg() override;

  bool isRunning() const { return m_thread != nullptr; }

  // Closing while a report runs cancels it; the dialog closes when the run has stopped.
  void reject() override;

 protected:
  // The seams the tests replace. showMessage shows a box with a title, a text, no icon and one
  // OK button. showDone shows the box of a report written, which has an "Open Report" button
  // beside its default OK; true when that was pressed. openReport opens the report with the
  // desktop's program for it. execFileDialog shows the report file chooser; true when a file
  // was confirmed. runReport is called on the report thread and returns the run's outcome.
  virtual void showMessage(const QString& text, const QString& title);
  virtual bool showDone(const QString& text, const QString& title);
  virtual void openReport(const QString& path);
  virtual bool execFileDialog(QFileDialog& dialog);
  virtual dravenor::Status runReport(dravenor::DialogRun& run);

  void OnSysCommand(unsigned id);
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void OnInitDialog();
  void OnSelectDirectory();
  void OnSelectOutputFile();
  void OnGenerateReport();
  void OnReportProgress(qsizetype filesRead, qsizetype filesTotal);
  // The deals of a double-dummy analysis solved, of how many; the bar says so.
  void OnDdProgress(qsizetype solved, qsizetype total);
  void OnReportFinished();
  void setRunning(bool running);

  // DialogView, over the seams above.
  void show_message(const std::string& text, const std::string& title) override;
  bool show_done(const std::string& text, const std::string& title) override;
  void open_report(const std::string& path) override;
  void remember(const dravenor::DialogFields& fields) override;

  QIcon m_hIcon;

  QPushButton* m_generateButton = nullptr;
  QPushButton* m_quitButton = nullptr;
  QLineEdit* m_linDirectoryEdit = nullptr;
  QPushButton* m_selectDirectoryButton = nullptr;
  QLineEdit* m_outputFileEdit = nullptr;
  QPushButton* m_selectOutputButton = nullptr;
  QLineEdit* m_playerEdit = nullptr;
  QLineEdit* m_partnerEdit = nullptr;
  QLineEdit* m_opponent1Edit = nullptr;
  QLineEdit* m_opponent2Edit = nullptr;
  QCheckBox* m_teamsCheck = nullptr;
  QCheckBox* m_skipBadCheck = nullptr;
  QCheckBox* m_recursiveCheck = nullptr;
  QCheckBox* m_exportCheck = nullptr;
  QCheckBox* m_ddCheck = nullptr;
  QProgressBar* m_progressBar = nullptr;

  QString m_linDirectory;
  QString m_outputFile;
  QString m_player;
  QString m_partner;
  QString m_opponent1;
  QString m_opponent2;

  std::unique_ptr<dravenor::DialogRun> m_run;
  QThread* m_thread = nullptr;
  dravenor::Status m_result;
  bool m_closeRequested = false;
};
