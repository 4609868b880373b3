// The main dialog on the Win32 API (template 102): the LIN file directory and the report file,
// each with its "Select..." button, the player's name and the optional partner's and opponents'
// names, and "Generate Report". The checks, the run and the boxes after it are report_dialog's;
// this view reads the fields, runs the report on a thread of its own and shows the boxes. While
// it runs the controls are disabled and a progress bar counts the LIN files read.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <thread>

#include "report_dialog.h"
#include "status.h"

class CdravenorDlg : private dravenor::DialogView {
 public:
  // The command of the "About dravenor..." entry of the system menu.
  static constexpr UINT IDM_ABOUTBOX = 0x10;

  explicit CdravenorDlg(HINSTANCE instance);
  // Cancels a running report and waits for it.
  ~CdravenorDlg() override;

  // Shows the dialog modally; returns when Quit, Escape or the close button has ended it (after
  // a running report has stopped).
  INT_PTR DoModal();

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  BOOL OnInitDialog();
  bool OnSysCommand(UINT id);
  bool OnPaint();
  void OnSelectDirectory();
  void OnSelectOutputFile();
  void OnGenerateReport();
  void OnReportProgress(std::size_t filesRead, std::size_t filesTotal);
  void OnReportFinished();
  void OnCancel();
  void setRunning(bool running);
  std::string fieldText(int id) const;

  // DialogView.
  void show_message(const std::string& text, const std::string& title) override;
  bool show_done(const std::string& text, const std::string& title) override;
  void open_report(const std::string& path) override;
  void remember(const dravenor::DialogFields& fields) override;

  HINSTANCE m_instance;
  HICON m_hIcon;
  HWND m_hWnd = nullptr;
  HWND m_progressBar = nullptr;

  std::unique_ptr<dravenor::DialogRun> m_run;
  std::thread m_worker;
  dravenor::Status m_result;
  bool m_closeRequested = false;
};
