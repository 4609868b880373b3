/*
 * Runs a modal dialog from a template; its procedure keeps no object state, so DoModal passes 0 as
 * init parameter and returns the ID, IDOK or IDCANCEL, given to EndDialog.
 */
#include "CAboutDlg.h"

#include "resource.h"

CAboutDlg::CAboutDlg(HINSTANCE instance) : m_instance(instance) {}

CAboutDlg::~CAboutDlg() = default;

INT_PTR CAboutDlg::DoModal(HWND owner) {
  return DialogBoxParamA(m_instance, MAKEINTRESOURCEA(IDD_ABOUTBOX), owner, DialogProc, 0);
}

INT_PTR CALLBACK CAboutDlg::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(hwnd, LOWORD(wParam));
        return TRUE;
      }
      break;
  }
  return FALSE;
}
