/*
 * Sets up common controls and COM, then blocks in the main dialog until it closes.
 */
#include "CdravenorApp.h"

#include <commctrl.h>
#include <objbase.h>

#include "CdravenorDlg.h"

CdravenorApp::CdravenorApp(HINSTANCE instance) : m_instance(instance) {}

CdravenorApp::~CdravenorApp() = default;

bool CdravenorApp::InitInstance() {
  INITCOMMONCONTROLSEX controls = {};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_WIN95_CLASSES;
  InitCommonControlsEx(&controls);
  // The shell's folder chooser needs COM, in a single-threaded apartment.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  CdravenorDlg dlg(m_instance);
  dlg.DoModal();

  // S_FALSE, meaning COM was already initialized on this thread, also needs its matching
  // CoUninitialize; a failed call must have none.
  if (SUCCEEDED(com)) CoUninitialize();
  return false;
}
