// The application: registers the common controls and shows the main dialog; closing the dialog
// ends the program.
#pragma once

#include <windows.h>

class CdravenorApp {
 public:
  explicit CdravenorApp(HINSTANCE instance);
  virtual ~CdravenorApp();

  // Shows the main dialog modally. Returns false when it has closed: the program then ends
  // without a message loop of its own.
  bool InitInstance();

 private:
  HINSTANCE m_instance;
};
