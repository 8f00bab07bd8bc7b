// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tamsor's resource numbers: dialogs, pictures, strings, commands and controls. Every control's
// objectName is its number as text, so the code and the tests find it the same way. Numbers are
// unique per dialog only (1002 is the main dialog's tab control and a button on page 1).

// Dialogs
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_BATCHCUTTER_DIALOG = 102;
inline constexpr int IDD_CUT_RANGE_PAGE = 129;
inline constexpr int IDD_SPLIT_BY_TIME_PAGE = 130;
inline constexpr int IDD_SPLIT_BY_SIZE_PAGE = 131;
inline constexpr int IDD_MERGE_PAGE = 132;
inline constexpr int IDD_WELCOME = 154;
inline constexpr int IDD_ABOUT_PICTURE = 156;
inline constexpr int IDD_DONATION = 185;

// Pictures, icon, strings, commands
inline constexpr int IDR_MAINFRAME = 128;       // program icon
inline constexpr int IDB_WELCOME = 175;         // welcome and About picture, 520 x 390
inline constexpr int IDS_ABOUTBOX = 101;        // "关于 Tamsor(&A)..."
inline constexpr int IDM_ABOUTBOX = 16;         // the About item of the window menu

// Main dialog 102
inline constexpr int IDC_MAIN_TAB = 1002;
inline constexpr int IDC_MAIN_DONATE = 1021;
inline constexpr int IDC_MAIN_HELP = 1022;
inline constexpr int IDC_MAIN_ABOUT = 1082;
inline constexpr int IDC_MAIN_EXIT = 1024;
inline constexpr int IDC_MAIN_OPTIONS = 1091;   // menu of the finishing options
inline constexpr int IDC_MAIN_FRAME_ACCURATE = 1092; // check box "按帧精确切割" below the tabs

// Welcome dialog 154
inline constexpr int IDC_WELCOME_ENTER = 1080;
inline constexpr int IDC_WELCOME_DONATE = 1081;
inline constexpr int IDC_WELCOME_EXIT = 1024;

// Page 1, cut range with preview (dialog 129)
inline constexpr int IDC_CUT_SOURCE = 1026;
inline constexpr int IDC_CUT_BROWSE_SOURCE = 1025;
inline constexpr int IDC_CUT_FOLDER = 1035;
inline constexpr int IDC_CUT_BROWSE_FOLDER = 1002;
inline constexpr int IDC_CUT_SLIDER = 1019;
inline constexpr int IDC_CUT_PLAY = 1054;
inline constexpr int IDC_CUT_PAUSE = 1055;
inline constexpr int IDC_CUT_STOP = 1056;
inline constexpr int IDC_CUT_TIME = 1040;
inline constexpr int IDC_CUT_TAKE_START = 1023;
inline constexpr int IDC_CUT_START = 1059;
inline constexpr int IDC_CUT_TAKE_END = 1024;
inline constexpr int IDC_CUT_END = 1062;
inline constexpr int IDC_CUT_RUN = 1000;
inline constexpr int IDC_CUT_PROGRESS = 1011;
inline constexpr int IDC_CUT_LENGTH = 1090;     // the source's playing time

// Page lists (pages 2, 3 and 4)
inline constexpr int IDC_FILE_LIST = 1068;

// Page 2, split by size (dialog 131)
inline constexpr int IDC_SIZE_ADD = 1026;
inline constexpr int IDC_SIZE_REMOVE = 1073;
inline constexpr int IDC_SIZE_COUNT = 1006;
inline constexpr int IDC_SIZE_SPIN = 1018;
inline constexpr int IDC_SIZE_FOLDER = 1004;
inline constexpr int IDC_SIZE_BROWSE = 1007;
inline constexpr int IDC_SIZE_RUN = 1009;
inline constexpr int IDC_SIZE_PROGRESS = 1036;

// Page 3, split by time (dialog 130)
inline constexpr int IDC_TIME_ADD = 1003;
inline constexpr int IDC_TIME_REMOVE = 1073;
inline constexpr int IDC_TIME_COUNT = 1028;
inline constexpr int IDC_TIME_SPIN = 1029;
inline constexpr int IDC_TIME_FOLDER = 1031;
inline constexpr int IDC_TIME_BROWSE = 1032;
inline constexpr int IDC_TIME_RUN = 1014;
inline constexpr int IDC_TIME_PROGRESS = 1030;
// Frame-accurate mode: part length as text, or a number of equal parts.
inline constexpr int IDC_TIME_BY_LENGTH = 1093;
inline constexpr int IDC_TIME_LENGTH = 1094;
inline constexpr int IDC_TIME_BY_PARTS = 1095;
inline constexpr int IDC_TIME_PARTS = 1096;

// Page 4, merge (dialog 132)
inline constexpr int IDC_MERGE_ADD = 1048;
inline constexpr int IDC_MERGE_UP = 1075;
inline constexpr int IDC_MERGE_DOWN = 1076;
inline constexpr int IDC_MERGE_REMOVE = 1074;
inline constexpr int IDC_MERGE_FOLDER = 1047;
inline constexpr int IDC_MERGE_BROWSE = 1049;
inline constexpr int IDC_MERGE_RUN = 3;
inline constexpr int IDC_MERGE_PROGRESS = 1051;

// Up-down ranges (both wrap around)
inline constexpr int kSizeSpinMax = 1000;   // megabytes per part
inline constexpr int kTimeSpinMax = 100;    // seconds per part
