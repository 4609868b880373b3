// The application: sets up Qt for dravenor and shows the main dialog; closing the dialog ends
// the program.
#pragma once

#include <QApplication>

class CdravenorApp : public QApplication {
  Q_OBJECT

 public:
  CdravenorApp(int& argc, char** argv);
  ~CdravenorApp() override;

  // Shows the main dialog modally. Returns false when it has closed: the program then ends
  // without entering the application's event loop.
  bool InitInstance();

  // Writes a picture of the main dialog, as it looks at start, to `file` (PNG). False when it
  // cannot be written.
  bool SaveScreenshot(const QString& file);
};
