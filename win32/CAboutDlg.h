// The About box (template 100): the application icon, "dravenor Version 1.0" and an OK button.
#pragma once

#include <windows.h>

class CAboutDlg {
 public:
  explicit CAboutDlg(HINSTANCE instance);
  virtual ~CAboutDlg();

  // Shows the box modally over `owner`; returns when OK, Escape or the close button ends it.
  INT_PTR DoModal(HWND owner);

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HINSTANCE m_instance;
};
