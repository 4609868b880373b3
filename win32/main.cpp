/*
 * Builds the application object for this process instance, runs its InitInstance once and ends
 * with exit code 0.
 */
#include <windows.h>

#include "CdravenorApp.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  CdravenorApp app(instance);
  app.InitInstance();
  return 0;
}
