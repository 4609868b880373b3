#include "CdravenorDlg.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <optional>
#include <utility>

#include "CAboutDlg.h"
#include "CDirectoryBrowse.h"
#include "LinDirectory.h"
#include "resource.h"

namespace {

// Posted by the report's thread: the files read (wParam) of all (lParam), and the run's end.
constexpr UINT WM_REPORT_PROGRESS = WM_APP + 1;
constexpr UINT WM_REPORT_FINISHED = WM_APP + 2;

// The 1 023 characters a field's text may have: real names run past the template's old 8.
constexpr int kNameLimit = 1023;

const int kNameFields[] = {IDC_PLAYER, IDC_PARTNER, IDC_OPPONENT1, IDC_OPPONENT2};
const int kControls[] = {IDOK,
                         IDCANCEL,
                         IDC_LIN_DIRECTORY,
                         IDC_SELECT_DIRECTORY,
                         IDC_OUTPUT_FILE,
                         IDC_SELECT_OUTPUT,
                         IDC_PLAYER,
                         IDC_PARTNER,
                         IDC_OPPONENT1,
                         IDC_OPPONENT2,
                         IDC_TEAMS,
                         IDC_SKIP_BAD,
                         IDC_RECURSIVE,
                         IDC_EXPORT_BOARDS,
                         IDC_DOUBLE_DUMMY};

// The texts of the "Done!" box, handed to its dialog procedure.
struct DoneTexts {
  const std::string& text;
  const std::string& title;
};

// OK, Escape and the close button end the box with 0, "Open Report" with 1.
INT_PTR CALLBACK doneProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* texts = reinterpret_cast<const DoneTexts*>(lParam);
      SetWindowTextA(hwnd, texts->title.c_str());
      SetDlgItemTextA(hwnd, IDC_DONE_TEXT, texts->text.c_str());
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL: EndDialog(hwnd, 0); return TRUE;
        case IDC_OPEN_REPORT: EndDialog(hwnd, 1); return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

CdravenorDlg::CdravenorDlg(HINSTANCE instance)
    : m_instance(instance), m_hIcon(LoadIconA(instance, MAKEINTRESOURCEA(IDR_MAINFRAME))) {}

CdravenorDlg::~CdravenorDlg() {
  if (m_worker.joinable()) {
    m_run->cancel();
    m_worker.join();
  }
}

INT_PTR CdravenorDlg::DoModal() {
  return DialogBoxParamA(m_instance, MAKEINTRESOURCEA(IDD_DRAVENOR_DIALOG), nullptr, DialogProc,
                         reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CdravenorDlg::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
    reinterpret_cast<CdravenorDlg*>(lParam)->m_hWnd = hwnd;
  }
  auto* dlg = reinterpret_cast<CdravenorDlg*>(GetWindowLongPtrA(hwnd, DWLP_USER));
  return dlg ? dlg->OnMessage(message, wParam, lParam) : FALSE;
}

INT_PTR CdravenorDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return OnInitDialog();
    case WM_SYSCOMMAND: return OnSysCommand(static_cast<UINT>(wParam));
    case WM_PAINT: return OnPaint();
    case WM_QUERYDRAGICON: return reinterpret_cast<INT_PTR>(m_hIcon);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_SELECT_DIRECTORY: OnSelectDirectory(); return TRUE;
        case IDC_SELECT_OUTPUT: OnSelectOutputFile(); return TRUE;
        case IDOK: OnGenerateReport(); return TRUE;
        case IDCANCEL: OnCancel(); return TRUE;
      }
      break;
    case WM_REPORT_PROGRESS:
      OnReportProgress(static_cast<std::size_t>(wParam), static_cast<std::size_t>(lParam));
      return TRUE;
    case WM_REPORT_FINISHED: OnReportFinished(); return TRUE;
  }
  (void)lParam;
  return FALSE;
}

BOOL CdravenorDlg::OnInitDialog() {
  if (HMENU menu = GetSystemMenu(m_hWnd, FALSE)) {
    char entry[64];
    if (LoadStringA(m_instance, IDS_ABOUTBOX, entry, sizeof entry) > 0) {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
      AppendMenuA(menu, MF_STRING, IDM_ABOUTBOX, entry);
    }
  }
  SendMessageA(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessageA(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

  for (const int id : kNameFields) SendDlgItemMessageA(m_hWnd, id, EM_LIMITTEXT, kNameLimit, 0);

  std::string directory;
  if (load_lin_directory(directory) && !directory.empty()) {
    SetDlgItemTextA(m_hWnd, IDC_LIN_DIRECTORY, directory.c_str());
  }
  std::string player, partner;
  load_names(player, partner);
  SetDlgItemTextA(m_hWnd, IDC_PLAYER, player.c_str());
  SetDlgItemTextA(m_hWnd, IDC_PARTNER, partner.c_str());
  bool teams = false, skip_bad = false, recursive = false, export_boards = false,
       double_dummy = false;
  load_check_boxes(teams, skip_bad, recursive, export_boards, double_dummy);
  CheckDlgButton(m_hWnd, IDC_TEAMS, teams ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(m_hWnd, IDC_SKIP_BAD, skip_bad ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(m_hWnd, IDC_RECURSIVE, recursive ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(m_hWnd, IDC_EXPORT_BOARDS, export_boards ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(m_hWnd, IDC_DOUBLE_DUMMY, double_dummy ? BST_CHECKED : BST_UNCHECKED);

  // Not part of the template: shown below the check boxes only while a report runs.
  RECT bar = {16, 212, 16 + 305, 212 + 12};
  MapDialogRect(m_hWnd, &bar);
  m_progressBar = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD, bar.left, bar.top,
                                  bar.right - bar.left, bar.bottom - bar.top, m_hWnd,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_PROGRESS)),
                                  m_instance, nullptr);

  // The focus goes to the first control in tab order, "Generate Report".
  return TRUE;
}

bool CdravenorDlg::OnSysCommand(UINT id) {
  if ((id & 0xFFF0) != IDM_ABOUTBOX) return false;  // the default handling
  CAboutDlg about(m_instance);
  about.DoModal(m_hWnd);
  return true;
}

bool CdravenorDlg::OnPaint() {
  if (!IsIconic(m_hWnd)) return false;
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_hWnd, &paint);
  SendMessageA(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT client;
  GetClientRect(m_hWnd, &client);
  const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
  DrawIcon(dc, x, y, m_hIcon);
  EndPaint(m_hWnd, &paint);
  return true;
}

std::string CdravenorDlg::fieldText(int id) const {
  const HWND field = GetDlgItem(m_hWnd, id);
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(field)) + 1, '\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextA(field, text.data(), static_cast<int>(text.size()))));
  return text;
}

void CdravenorDlg::OnSelectDirectory() {
  CDirectoryBrowse browse("Lin file directory", "", true);
  if (!browse.ShowChooser()) return;
  SetDlgItemTextA(m_hWnd, IDC_LIN_DIRECTORY, browse.GetDirectory().c_str());
  SetCurrentDirectoryA(browse.GetDirectory().c_str());
}

void CdravenorDlg::OnSelectOutputFile() {
  // The open form of the file dialog, which accepts a name that does not exist yet and does not
  // ask before an existing file is chosen. A name typed without an extension gets the one of
  // the chosen kind of file ("txt" for the first).
  static const char kFilter[] =
      "Text files (*.txt)\0*.txt\0"
      "HTML files (*.html *.htm)\0*.html;*.htm\0"
      "JSON files (*.json)\0*.json\0";
  char file[4 * MAX_PATH] = "";
  OPENFILENAMEA dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = m_hWnd;
  dialog.lpstrFilter = kFilter;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file;
  dialog.nMaxFile = sizeof file;
  dialog.lpstrDefExt = "txt";
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_EXPLORER;
  if (!GetOpenFileNameA(&dialog)) return;
  SetDlgItemTextA(m_hWnd, IDC_OUTPUT_FILE, file);
}

void CdravenorDlg::OnGenerateReport() {
  if (m_worker.joinable()) return;

  const dravenor::DialogFields fields{fieldText(IDC_LIN_DIRECTORY),
                                      fieldText(IDC_OUTPUT_FILE),
                                      fieldText(IDC_PLAYER),
                                      fieldText(IDC_PARTNER),
                                      fieldText(IDC_OPPONENT1),
                                      fieldText(IDC_OPPONENT2),
                                      IsDlgButtonChecked(m_hWnd, IDC_TEAMS) == BST_CHECKED,
                                      IsDlgButtonChecked(m_hWnd, IDC_SKIP_BAD) == BST_CHECKED,
                                      IsDlgButtonChecked(m_hWnd, IDC_RECURSIVE) == BST_CHECKED,
                                      IsDlgButtonChecked(m_hWnd, IDC_EXPORT_BOARDS) == BST_CHECKED,
                                      IsDlgButtonChecked(m_hWnd, IDC_DOUBLE_DUMMY) == BST_CHECKED};
  std::optional<dravenor::ReportRequest> request = dravenor::check_fields(fields, *this);
  if (!request) return;

  // The count and the end come on the report's thread and are posted to the window's.
  const HWND window = m_hWnd;
  m_run = std::make_unique<dravenor::DialogRun>(
      std::move(*request),
      [window](std::size_t filesRead, std::size_t filesTotal) {
        PostMessageA(window, WM_REPORT_PROGRESS, filesRead, static_cast<LPARAM>(filesTotal));
      },
      // A double-dummy analysis moves the same bar, by the deals solved.
      [window](std::size_t solved, std::size_t total) {
        PostMessageA(window, WM_REPORT_PROGRESS, solved, static_cast<LPARAM>(total));
      });
  setRunning(true);
  m_worker = std::thread([this, window, run = m_run.get()] {
    m_result = run->generate();
    PostMessageA(window, WM_REPORT_FINISHED, 0, 0);
  });
}

void CdravenorDlg::OnReportProgress(std::size_t filesRead, std::size_t filesTotal) {
  if (!m_worker.joinable()) return;
  SendMessageA(m_progressBar, PBM_SETRANGE32, 0, static_cast<LPARAM>(filesTotal));
  SendMessageA(m_progressBar, PBM_SETPOS, filesRead, 0);
}

void CdravenorDlg::OnReportFinished() {
  m_worker.join();
  const std::unique_ptr<dravenor::DialogRun> run = std::move(m_run);
  setRunning(false);
  if (m_closeRequested) {
    EndDialog(m_hWnd, IDCANCEL);
    return;
  }
  run->show_outcome(m_result, *this);
}

void CdravenorDlg::OnCancel() {
  // Closing while a report runs cancels it; the dialog closes when the run has stopped.
  if (m_worker.joinable()) {
    m_closeRequested = true;
    m_run->cancel();
    return;
  }
  EndDialog(m_hWnd, IDCANCEL);
}

void CdravenorDlg::setRunning(bool running) {
  for (const int id : kControls) EnableWindow(GetDlgItem(m_hWnd, id), !running);
  SendMessageA(m_progressBar, PBM_SETRANGE32, 0, 1);
  SendMessageA(m_progressBar, PBM_SETPOS, 0, 0);
  ShowWindow(m_progressBar, running ? SW_SHOW : SW_HIDE);
  if (!running) {
    SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(m_hWnd, IDOK)), TRUE);
  }
}

// Message boxes have no owner; MB_TASKMODAL disables the dialog behind them, so that no second
// report starts while the boxes of one are shown.
void CdravenorDlg::show_message(const std::string& text, const std::string& title) {
  MessageBoxA(nullptr, text.c_str(), title.c_str(), MB_OK | MB_TASKMODAL);
}

// A MessageBox cannot name its buttons without a hook into its creation; a template of our own
// has OK as its default and "Open Report" beside it, and works alike on Windows and under Wine.
bool CdravenorDlg::show_done(const std::string& text, const std::string& title) {
  const DoneTexts texts{text, title};
  return DialogBoxParamA(m_instance, MAKEINTRESOURCEA(IDD_DONE), m_hWnd, doneProc,
                         reinterpret_cast<LPARAM>(&texts)) == 1;
}

void CdravenorDlg::open_report(const std::string& path) {
  ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void CdravenorDlg::remember(const dravenor::DialogFields& fields) {
  save_lin_directory(fields.lin_directory);
  save_names(fields.player, fields.partner);
  save_check_boxes(fields.teams, fields.skip_bad, fields.recursive, fields.export_boards,
                   fields.double_dummy);
}
