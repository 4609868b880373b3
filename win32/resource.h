// Resource identifiers of the Win32 dialog, shared by dravenor.rc and the code.
#pragma once

// Numbers the dialogs and other resources from 100 and the controls from 1000.
#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_DRAVENOR_DIALOG 102
#define IDD_DONE 103
#define IDR_MAINFRAME 128

// Controls are looked up by number, so each needs its own within a dialog.
#define IDC_LIN_DIRECTORY 1000
#define IDC_SELECT_DIRECTORY 1001
#define IDC_OUTPUT_FILE 1002
#define IDC_SELECT_OUTPUT 1003
#define IDC_PLAYER 1004
#define IDC_PARTNER 1005
#define IDC_OPPONENT1 1006
#define IDC_OPPONENT2 1007
#define IDC_PROGRESS 1008
#define IDC_DONE_TEXT 1010
#define IDC_OPEN_REPORT 1011
#define IDC_TEAMS 1012
#define IDC_SKIP_BAD 1013
#define IDC_RECURSIVE 1014
#define IDC_EXPORT_BOARDS 1015
#define IDC_DOUBLE_DUMMY 1016

#ifndef IDC_STATIC
// Shared by controls the code never looks up; the guard allows for a header that already defines
// it.
#define IDC_STATIC (-1)
#endif
