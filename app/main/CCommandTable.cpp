// SPDX-License-Identifier: GPL-3.0-or-later
#include "CCommandTable.h"

#include "resource.h"

const std::vector<CommandInfo> &CCommandTable::Commands()
{
    // The table is a function-local static, built once on first use. Later calls return the same
    // vector, so the pointers handed out by Find stay valid for the rest of the program. Fields
    // run in this order: id, menu text with its "\t" key text, QKeySequence shortcut,
    // "prompt\ntooltip", and whether an open file is needed. Entries with empty menu text are
    // reachable only by their key.
    static const std::vector<CommandInfo> table = {
        // File
        { ID_FILE_OPEN_MP3, "打开 MP3 文件(&O) ...\tCtrl+O", "Ctrl+O",
          "打开一个 mp3 文件到当前工作空间\n打开", false },
        { ID_FILE_SAVE_SPLIT, "保存分割文件(&S)\tCtrl+S", "Ctrl+S",
          "保存 mp3 分割文件\n保存分割文件", true },
        { ID_SAVE_BLOCK, "保存区块(&B)", "", "", true },
        { ID_CONVERT_WAV, "转换为 Wav (&N)\tCtrl+Alt+S", "Ctrl+Alt+S",
          "转换当前打开的 mp3 文件为 wav 格式\n转换为 Wav", true },
        { ID_MERGE, "MP3 合并(&P)", "", "", false },
        { ID_MP3_INFO, "MP3 信息(&M)", "", "显示 MP3 文件信息", true },
        { ID_PLAY, "播放(&L)\tCtrl+P", "Ctrl+P", "播放上次播放的 mp3 文件...\n播放", true },
        { ID_STOP, "暂停(&U)\tCtrl+U", "Ctrl+U", "停止播放\n停止", true },
        { ID_PLAY_OR_STOP, "快放/停止\t空格", "Space", "", true },
        { ID_SETTINGS, "设置(&E)", "", "显示设置对话框...\n设置", false },
        { ID_APP_EXIT, "退出(&X)", "", "退出 MP3 分割", false },
        // Cut points
        { ID_ADD_CUTPOINTS, "增加分割点(&A)...\tCtrl+A", "Ctrl+A",
          "显示增加分割点对话框\n显示增加分割点对话框", true },
        { ID_SET_CUTPOINT, "设置分割点(&T)\tCtrl+X", "Ctrl+X",
          "在当前选择处增加一个分割点\n在当前位置增加分割点", true },
        { ID_CLEAR_CUTPOINTS, "清除全部分割点(&C)", "", "清除全部分割点\n清除分割点", true },
        { ID_SAVE_CUTPOINTS, "保存分割点(&S)\tCtrl+Shift+S", "Ctrl+Shift+S",
          "保存分割点到一个文件\n保存分割点", true },
        { ID_LOAD_CUTPOINTS, "载入分割点(&L)\tCtrl+Shift+L", "Ctrl+Shift+L",
          "从一个文件载入分割点\n载入分割点", true },
        { ID_EDIT_CUTPOINTS, "编辑分割点(&P)", "", "显示分割点编辑\n分割点编辑", true },
        // Edit, CUE and label files, silence: texts of undo and redo name the step.
        { ID_EDIT_UNDO, "撤销", "Ctrl+Z", "撤销上一次对分割点的修改\n撤销", false },
        { ID_EDIT_REDO, "重做", "Ctrl+Y", "重做撤销的分割点修改\n重做", false },
        { ID_IMPORT_CUE, "导入 CUE…", "", "从 CUE 文件导入分割点和曲目名称\n导入 CUE", true },
        { ID_EXPORT_CUE, "导出 CUE…", "", "把分割点和曲目名称导出为 CUE 文件\n导出 CUE", true },
        { ID_IMPORT_LABELS, "导入标签…", "", "从标签文件导入分割点和名称\n导入标签", true },
        { ID_EXPORT_LABELS, "导出标签…", "", "把分割点导出为标签文件\n导出标签", true },
        { ID_FIND_SILENCE, "查找静音…", "", "查找文件中的静音并在其中设置分割点\n查找静音", true },
        // Waveform view: zoom, stretches to play, cursor keys, go to
        { ID_ZOOM_IN, "放大\t+", "+", "显示更少的帧，看得更细\n放大", true },
        { ID_ZOOM_OUT, "缩小\t-", "-", "显示更多的帧\n缩小", true },
        { ID_ZOOM_FIT, "适合窗口", "", "在窗口中显示整个文件\n适合窗口", true },
        { ID_ZOOM_SEGMENT, "选区", "", "在窗口中显示光标所在的分段\n选区", true },
        { ID_FOLLOW_PLAYBACK, "跟随播放", "", "播放时翻页，使播放位置保持可见\n跟随播放", false },
        { ID_GO_TO, "转到…\tCtrl+G", "Ctrl+G", "把光标移到输入的时间或帧号\n转到", true },
        { ID_PLAY_SEGMENT, "播放选区", "", "播放光标所在的分段\n播放选区", true },
        { ID_PRELISTEN_CUT, "试听分割点", "",
          "播放离光标最近的分割点前后各一段\n试听分割点", true },
        { ID_CURSOR_PREV_FRAME, "上一帧\t←", "Left", "光标后退一帧", true },
        { ID_CURSOR_NEXT_FRAME, "下一帧\t→", "Right", "光标前进一帧", true },
        { ID_CURSOR_PREV_SECOND, "后退一秒\tShift+←", "Shift+Left", "光标后退一秒", true },
        { ID_CURSOR_NEXT_SECOND, "前进一秒\tShift+→", "Shift+Right", "光标前进一秒", true },
        { ID_CURSOR_HOME, "文件开头\tHome", "Home", "光标移到文件开头", true },
        { ID_CURSOR_END, "文件末尾\tEnd", "End", "光标移到文件末尾", true },
        { ID_CURSOR_PAGE_BACK, "上一屏\tPgUp", "PgUp", "向前翻一屏", true },
        { ID_CURSOR_PAGE_FORWARD, "下一屏\tPgDown", "PgDown", "向后翻一屏", true },
        { ID_CURSOR_PREV_CUTPOINT, "上一个分割点\tCtrl+←", "Ctrl+Left",
          "光标移到前一个分割点", true },
        { ID_CURSOR_NEXT_CUTPOINT, "下一个分割点\tCtrl+→", "Ctrl+Right",
          "光标移到后一个分割点", true },
        { ID_DELETE_AT_CURSOR, "删除光标处的分割点\tDel", "Del", "删除光标处的分割点", true },
        // View
        { ID_VIEW_TOOLBAR, "工具栏(&T)", "", "显示或隐藏这工具栏\n切换工具栏", false },
        { ID_VIEW_STATUS_BAR, "状态栏(&S)", "", "显示或隐藏这状态栏 \n切换状态栏", false },
        // Help
        { ID_HELP_INDEX, "帮助主题(&H)", "", "列表帮助主题 \n帮助主题", false },
        { ID_APP_ABOUT, "关于 Quorvel(&A)...", "", "显示程序信息, 版本数字和版权\n关于", false },
        { ID_VISIT_WEBSITE, "访问我们的网站(&V) ...", "",
          "打开浏览器访问我们的网站...\n访问网站...", false },
        // Keys without a menu item
        { ID_HELP, "", "F1", "显示帮助为活动任务或命令 \n帮助", false },
        { ID_CONTEXT_HELP, "", "Shift+F1", "显示帮助按钮, 菜单和视窗 \n帮助", false },
        { ID_DEFAULT_HELP, "", "", "", false },
    };
    return table;
}

const CommandInfo *CCommandTable::Find(int id)
{
    // This is a linear scan in menu order. If an id appeared twice, the first entry would win.
    for (const CommandInfo &info : Commands()) {
        if (info.id == id)
            return &info;
    }
    return nullptr;
}

const std::vector<int> &CCommandTable::ToolBarOrder()
{
    // Ids are listed left to right as the toolbar shows them. The toolbar uses only ten of the
    // commands.
    static const std::vector<int> order = { ID_FILE_OPEN_MP3,   ID_FILE_SAVE_SPLIT, ID_CONVERT_WAV,
                                            ID_SAVE_CUTPOINTS,  ID_SET_CUTPOINT,    ID_ADD_CUTPOINTS,
                                            ID_CLEAR_CUTPOINTS, ID_EDIT_CUTPOINTS,  ID_SETTINGS,
                                            ID_HELP_INDEX };
    return order;
}

QString CCommandTable::Prompt(int id)
{
    const CommandInfo *info = Find(id);
    // An unknown id gives a null QString, the same result as an entry with an empty prompt string.
    if (!info)
        return QString();
    // section(..., 0, 0) keeps the text before the first newline, or the whole string when there
    // is none. Example: "保存 mp3 分割文件\n保存分割文件" gives "保存 mp3 分割文件", and ID_MP3_INFO's "显示 MP3 文件信息"
    // is returned whole. Trailing spaces before the newline are kept, as in the status bar entry.
    return QString::fromUtf8(info->prompt).section(QLatin1Char('\n'), 0, 0);
}

QString CCommandTable::ToolTip(int id)
{
    const CommandInfo *info = Find(id);
    if (!info)
        return QString();
    const QString text = QString::fromUtf8(info->prompt);
    // Only the first newline counts; everything after it, including any later newlines, becomes
    // the tooltip.
    const int cut = text.indexOf(QLatin1Char('\n'));
    // Without a newline there is no tooltip. Example: ID_MP3_INFO has a prompt but an empty
    // tooltip, while ID_VIEW_STATUS_BAR gives "切换状态栏".
    return cut < 0 ? QString() : text.mid(cut + 1);
}
