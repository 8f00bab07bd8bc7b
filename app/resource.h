// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every command, menu, dialog, control, picture, string and message number of Quorvel.
// Widgets use these numbers as their objectName, so code and tests find a control the same way.
// Controls are named per dialog; the same number may serve different dialogs.

// ---- Menus, accelerators, icons, strings --------------------------------------------------
constexpr int IDR_MAINFRAME = 128;       // main menu, accelerator table, icon, title string
constexpr int IDR_WAVE_CONTEXT = 142;    // context menu of the waveform panel
constexpr int IDI_MAINFRAME = 128;
constexpr int IDI_BROWSE_FOLDER = 138;   // 16 x 16 icon of the folder button of the settings
constexpr int IDS_MAINFRAME_TITLE = 128; // "Quorvel Version 2.51"
constexpr int IDS_WEB_ADDRESS = 130;     // the web site opened by ID_VISIT_WEBSITE
constexpr int AFX_IDS_IDLEMESSAGE = 57345;
constexpr int AFX_IDS_HELPMODEMESSAGE = 57346;

// ---- Pictures -----------------------------------------------------------------------------
constexpr int IDB_TOOLBAR_BACKGROUND = 144;
constexpr int IDB_TOOLBAR_DISABLED = 145;
constexpr int IDB_TOOLBAR_HOT = 146;
constexpr int IDB_TOOLBAR_NORMAL = 147;
constexpr int IDB_TOOLBAR_PRESSED = 148;
constexpr int IDB_ABOUT = 151;
constexpr int IDB_WIZARD_SIDE = 161;

// ---- Dialogs ------------------------------------------------------------------------------
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDD_PROGRESS = 133;
constexpr int IDD_POINT_EDITOR = 135;
constexpr int IDD_SETTINGS_GENERAL = 136;
constexpr int IDD_SETTINGS_LAYOUT = 137;
constexpr int IDD_MP3_INFO = 153;
constexpr int IDD_ADD_CUTPOINT = 155;
constexpr int IDD_ADD_LIST = 156;
constexpr int IDD_MERGER = 158;
constexpr int IDD_WIZARD_STEP01 = 160;
constexpr int IDD_WIZARD_STEP02 = 161;
constexpr int IDD_WIZARD_STEP03 = 162;
constexpr int IDD_WIZARD_STEP04 = 163;
constexpr int IDD_WIZARD_STEP05 = 164;
constexpr int IDD_WIZARD_STEP06 = 165;
constexpr int IDD_WIZARD_STEP07 = 166;
constexpr int IDD_ALL_ID3_TAG = 167;
constexpr int IDD_INSERT_FORMAT_STRING = 168;
constexpr int IDD_SAVE_BLOCK = 169;

// ---- Commands of the main window (menu 128, toolbar, keys) ----------------------------------
constexpr int ID_FILE_OPEN_MP3 = 32771;
constexpr int ID_FILE_SAVE_SPLIT = 32772;
constexpr int ID_PLAY = 32773;
constexpr int ID_SETTINGS = 32775;
constexpr int ID_PLAY_POSITION = 32778;   // player -> panel: frame played; panel -> view: figures
constexpr int ID_LOAD_FINISHED = 32779;   // loading task -> main window: the file is ready
constexpr int ID_STOP = 32783;
constexpr int ID_EDIT_CUTPOINTS = 32785;
constexpr int ID_VISIT_WEBSITE = 32786;
constexpr int ID_SET_CUTPOINT = 32790;
constexpr int ID_DELETE_CUTPOINT = 32798; // context menu of the waveform panel
constexpr int ID_MP3_INFO = 32802;
constexpr int ID_ADD_CUTPOINTS = 32804;
constexpr int ID_CLEAR_CUTPOINTS = 32805;
constexpr int ID_CONVERT_WAV = 32806;
constexpr int ID_SAVE_CUTPOINTS = 32815;
constexpr int ID_LOAD_CUTPOINTS = 32824;
constexpr int ID_MERGE = 32827;
constexpr int ID_PLAY_OR_STOP = 32831;
constexpr int ID_SAVE_BLOCK = 32834;
constexpr int ID_RECENT_FIRST = 40000;    // recent-files entries 40000 + position
constexpr int ID_RECENT_LAST = 40010;

constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_HELP_INDEX = 57667;
constexpr int ID_CONTEXT_HELP = 57669;    // Shift+F1
constexpr int ID_HELP = 57670;            // F1
constexpr int ID_DEFAULT_HELP = 57671;
constexpr int ID_NEXT_PANE = 57680;       // F6
constexpr int ID_PREV_PANE = 57681;       // Shift+F6
constexpr int ID_VIEW_TOOLBAR = 59392;
constexpr int ID_VIEW_STATUS_BAR = 59393;
constexpr int ID_VIEW_REBAR = 59396;
constexpr int AFX_IDW_PANE_FIRST = 59648; // the client view

// ---- Messages between windows and tasks (kept as numbers for reference) ---------------------
constexpr int WM_POS_FIRST_FRAME = 0x800D; // position control asks for the first visible frame
constexpr int WM_POS_HSCROLL = 0x6B;       // position control scrolls the waveform panel
constexpr int WM_GET_POS_CONTROL = 0x6C;   // waveform panel asks for the position control
constexpr int WM_WAV_EXPORT_DONE = 2023;
constexpr int WM_SAVE_FILE_PROGRESS = 2024;
constexpr int WM_WAV_EXPORT_PROGRESS = 2025;
constexpr int WM_SAVE_SET_TOTAL = 2025;
constexpr int WM_MERGE_PROGRESS = 2025;
constexpr int WM_FRAME_FOUND = 2026;
constexpr int WM_SAVE_FRAME_POS = 2026;
constexpr int WM_SAVE_DONE = 2027;
constexpr int WM_MERGE_DONE = 2031;
constexpr int WM_BLOCK_PROGRESS = 1124;
constexpr int ID_COLOR_SET = 33001;        // colour button: set colour
constexpr int ID_COLOR_GET = 33002;        // colour button: report colour

// ---- Common buttons ------------------------------------------------------------------------
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// ---- Progress window (133) -------------------------------------------------------------------
constexpr int IDC_PROGRESS_BAR = 1000;
constexpr int IDC_PROGRESS_TEXT = 1001;

// ---- Information panel and position control ---------------------------------------------------
constexpr int IDC_INFO_PLAY = 101;
constexpr int IDC_INFO_STOP = 102;
constexpr int IDC_INFO_TEXT = 65535;

// ---- Cut point editor (135) -------------------------------------------------------------------
constexpr int IDC_EDITOR_LIST = 1002;
constexpr int IDC_EDITOR_DELETE = 1003;
constexpr int IDC_EDITOR_CLEAR_ALL = 1004;

// ---- Settings, general page (136) --------------------------------------------------------------
constexpr int IDC_SET_ASK_FOLDER = 1006;
constexpr int IDC_SET_FIXED_FOLDER = 1007;
constexpr int IDC_SET_FOLDER = 1008;
constexpr int IDC_SET_BROWSE = 1009;
constexpr int IDC_SET_FOLDER_LABEL = 1011;
constexpr int IDC_SET_ID3_ASK = 1036;
constexpr int IDC_SET_ID3_COPY = 1037;
constexpr int IDC_SET_ID3_NONE = 1038;
constexpr int IDC_SET_QUICK_LOAD = 1042;

// ---- Settings, layout page (137) ---------------------------------------------------------------
constexpr int IDC_SET_SCHEME = 1010;
constexpr int IDC_SET_BACKGROUND = 1012;
constexpr int IDC_SET_CUT_POINTER = 1013;
constexpr int IDC_SET_SELECTED_LINE = 1014;
constexpr int IDC_SET_GRID_LINE = 1015;
constexpr int IDC_SET_FRAME_LINE = 1016;
constexpr int IDC_SET_TITLE_BACKGROUND = 1017;
constexpr int IDC_SET_POSITION_TEXT = 1018;
constexpr int IDC_SET_LOAD_SCHEME = 1019;

// ---- MP3 information (153) -----------------------------------------------------------------
constexpr int IDC_INFO_LIST = 1039;

// ---- Add cut points (155) ----------------------------------------------------------------------
constexpr int IDC_ADD_CLEAR_OLD = 1042;
constexpr int IDC_ADD_MODE_FRAME = 1043;
constexpr int IDC_ADD_MODE_PARTS = 1044;
constexpr int IDC_ADD_FRAME = 1045;
constexpr int IDC_ADD_FRAME_LABEL = 1047;
constexpr int IDC_ADD_PARTS = 1048;
constexpr int IDC_ADD_RANGE_LABEL = 1049;
constexpr int IDC_ADD_PARTS_LABEL = 1050;
constexpr int IDC_ADD_PARTS_UNIT = 1051;

// ---- Choice after loading a cut point list (156) ---------------------------------------------
constexpr int IDC_ADDLIST_REPLACE = 1052;
constexpr int IDC_ADDLIST_APPEND = 1053;

// ---- Merger (158) ------------------------------------------------------------------------------
constexpr int IDC_MERGE_LIST = 1054;
constexpr int IDC_MERGE_ADD = 1055;
constexpr int IDC_MERGE_REMOVE = 1056;
constexpr int IDC_MERGE_CLEAR = 1057;
constexpr int IDC_MERGE_START = 1058;
constexpr int IDC_MERGE_UP = 1059;
constexpr int IDC_MERGE_DOWN = 1060;
constexpr int IDC_MERGE_TOTAL = 1061;
constexpr int IDC_MERGE_PROGRESS = 1062;

// ---- Save wizard (160-166) and its dialogs (167, 168) -----------------------------------------
constexpr int IDC_WIZ_TITLE = 1067;
constexpr int IDC_WIZ_BASE_NAME = 1064;
constexpr int IDC_WIZ_START_NUMBER = 1068;
constexpr int IDC_WIZ_NUMBERED = 1081;
constexpr int IDC_WIZ_COMPOSED = 1082;
constexpr int IDC_WIZ_TOKENS = 1083;
constexpr int IDC_WIZ_INSERT_TOKEN = 1084;
constexpr int IDC_WIZ_DELETE_TOKEN = 1085;
constexpr int IDC_WIZ_START_LABEL = 1086;
constexpr int IDC_WIZ_SEGMENTS = 1040;
constexpr int IDC_WIZ_TAG_TITLE = 1041;
constexpr int IDC_WIZ_TAG_ARTIST = 1042;
constexpr int IDC_WIZ_TAG_COMMENT = 1043;
constexpr int IDC_WIZ_TAG_ALBUM = 1044;
constexpr int IDC_WIZ_TAG_YEAR = 1045;
constexpr int IDC_WIZ_SET_ALL = 1076;
constexpr int IDC_WIZ_FOLDER = 1068;
constexpr int IDC_WIZ_BROWSE = 1070;
constexpr int IDC_WIZ_CHOICE_LIST = 1071;
constexpr int IDC_WIZ_TOTAL_PROGRESS = 1072;
constexpr int IDC_WIZ_CURRENT_PATH = 1073;
constexpr int IDC_WIZ_FILE_PROGRESS = 1074;
constexpr int IDC_WIZ_OPEN_FOLDER = 1075;
constexpr int IDC_FORMAT_TITLE = 1087;
constexpr int IDC_FORMAT_ALBUM = 1088;
constexpr int IDC_FORMAT_ARTIST = 1089;
constexpr int IDC_FORMAT_YEAR = 1090;
constexpr int IDC_FORMAT_COMMENT = 1091;
constexpr int IDC_FORMAT_NUMBER = 1095;
constexpr int IDC_FORMAT_TOTAL = 1096;

// ---- Save block (169) --------------------------------------------------------------------------
constexpr int IDC_BLOCK_LIST = 1040;
constexpr int IDC_BLOCK_PROGRESS = 1062;
constexpr int IDC_BLOCK_SAVE = 1094;

// ---- Waveform view: zoom, playback of stretches, cursor keys, go to (33100-33199) -------------
constexpr int ID_ZOOM_IN = 33100;
constexpr int ID_ZOOM_OUT = 33101;
constexpr int ID_ZOOM_FIT = 33102;
constexpr int ID_ZOOM_SEGMENT = 33103;
constexpr int ID_FOLLOW_PLAYBACK = 33104;
constexpr int ID_GO_TO = 33105;
constexpr int ID_PLAY_SEGMENT = 33106;
constexpr int ID_PRELISTEN_CUT = 33107;
constexpr int ID_CURSOR_PREV_FRAME = 33110;
constexpr int ID_CURSOR_NEXT_FRAME = 33111;
constexpr int ID_CURSOR_PREV_SECOND = 33112;
constexpr int ID_CURSOR_NEXT_SECOND = 33113;
constexpr int ID_CURSOR_HOME = 33114;
constexpr int ID_CURSOR_END = 33115;
constexpr int ID_CURSOR_PAGE_BACK = 33116;
constexpr int ID_CURSOR_PAGE_FORWARD = 33117;
constexpr int ID_CURSOR_PREV_CUTPOINT = 33118;
constexpr int ID_CURSOR_NEXT_CUTPOINT = 33119;
constexpr int ID_DELETE_AT_CURSOR = 33120;
constexpr int IDD_GO_TO = 33150;          // the "转到" dialog
constexpr int IDC_GO_TO_EDIT = 33151;     // its text field

// ---- Cut point commands: undo/redo, CUE and label files, silence (33200-33299) ------------------
constexpr int ID_EDIT_UNDO = 33200;
constexpr int ID_EDIT_REDO = 33201;
constexpr int ID_IMPORT_CUE = 33202;
constexpr int ID_EXPORT_CUE = 33203;
constexpr int ID_IMPORT_LABELS = 33204;
constexpr int ID_EXPORT_LABELS = 33205;
constexpr int ID_FIND_SILENCE = 33206;
