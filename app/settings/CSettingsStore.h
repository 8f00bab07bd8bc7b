// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The persistent settings of Quorvel: default output folder, two save choices, seven waveform
// colours, the quick-load switch and the recent-files list, read when the store is made and
// written back by Save() and on destruction. It shows nothing and reports no failures.
#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <memory>

class QSettings;

class CSettingsStore final {
public:
    // The seven colours, in the order they are read and written.
    enum ColorRole {
        Background = 0,
        CutPointer,
        SelectedLine,
        GridLine,
        FrameLine,
        TitleBackground,
        PositionText,
        ColorRoleCount
    };

    static constexpr int kMaxRecentFiles = 10;
    // Longest text accepted for DefaultFolder and recent entries, in UTF-8 bytes (a terminating
    // zero makes it 260).
    static constexpr int kMaxPathBytes = 259;

    // Reads the settings. An empty `settingsFile` means the user's own settings (QSettings in
    // native format, organisation "Belmora Software", application "Quorvel"); otherwise the
    // INI-format file at that path is used (tests point it at a temporary folder).
    explicit CSettingsStore(const QString &settingsFile = QString());
    // Saves everything, like Save().
    ~CSettingsStore();

    CSettingsStore(const CSettingsStore &) = delete;
    CSettingsStore &operator=(const CSettingsStore &) = delete;

    // Writes all eleven values, then ExactCuts, and the recent list ("Recent List" group,
    // entries "0", "1", ..., oldest first). Write failures are not reported.
    void Save();

    // Path of the backing file (or registry path) the store reads and writes.
    QString FileName() const;

    // DefaultFolder: default output folder of the save wizard.
    QString DefaultFolder() const { return m_defaultFolder; }
    void SetDefaultFolder(const QString &folder) { m_defaultFolder = folder; }

    // SaveType: 0 save to the default folder, 1 choose a folder every time.
    int SaveType() const { return m_saveType; }
    void SetSaveType(int type) { m_saveType = type; }

    // ID3SaveType: 0 tag typed per segment, 1 copy of the source's ID3v1 tag, 2 no tag.
    // Other numbers are kept as read.
    int ID3SaveType() const { return m_id3SaveType; }
    void SetID3SaveType(int type) { m_id3SaveType = type; }

    // QuickLoad: skip computing the waveform levels while a file loads.
    bool QuickLoad() const { return m_quickLoad; }
    void SetQuickLoad(bool on) { m_quickLoad = on; }

    // AddDialogTimes: the add-cut-point dialog also takes times (H:MM:SS.ss, MM:SS.ss, 75.5);
    // off, it takes frame numbers only. On unless stored as 0; written only once it was stored
    // or turned off, so files without it stay as they are.
    bool AddDialogTimes() const { return m_addDialogTimes; }
    void SetAddDialogTimes(bool on) { m_addDialogTimes = on; }
    // BackgroundLevels: a loading file is shown as soon as its frames are indexed and its
    // levels are measured in the background (default on; off measures them before it is shown).
    // Written only when off or already stored.
    bool BackgroundLevels() const { return m_backgroundLevels; }
    void SetBackgroundLevels(bool on) { m_backgroundLevels = on; }
    // ExactCuts: pieces, blocks and merges get their own header frame and play sample-exact
    // (on by default); off writes plain copies of the frames.
    bool ExactCuts() const { return m_exactCuts; }
    void SetExactCuts(bool on) { m_exactCuts = on; }
    // Id3v2Version: the ID3v2 tag in front of every piece: 3 ID3v2.3 with UTF-16 text (the
    // default), 4 ID3v2.4 with UTF-8 text, 0 none. Other stored numbers read as 3.
    int Id3v2Version() const { return m_id3v2Version; }
    void SetId3v2Version(int version) { m_id3v2Version = ValidId3v2Version(version); }
    static int ValidId3v2Version(int version) { return version == 0 || version == 4 ? version : 3; }
    // KeepSourceFrames: pieces carry the source tag's other frames ("保留源文件的其他标签", on).
    bool KeepSourceFrames() const { return m_keepSourceFrames; }
    void SetKeepSourceFrames(bool on) { m_keepSourceFrames = on; }
    // NameStyle: 0 "NN 标题.mp3" / "<source name> NN.mp3" (the default), 1 the original
    // numbered names ("原始编号样式"). Other stored numbers read as 0.
    int NameStyle() const { return m_nameStyle; }
    void SetNameStyle(int style) { m_nameStyle = style == 1 ? 1 : 0; }
    // These three are written only once stored or changed from their defaults.

    // FramesPerColumn: zoom of the waveform panel (1 ... the whole file; 5 by default).
    int FramesPerColumn() const { return m_framesPerColumn; }
    void SetFramesPerColumn(int frames) { m_framesPerColumn = std::max(frames, 1); }
    // FollowPlayback: the waveform panel pages to keep the playing position in view (on).
    bool FollowPlayback() const { return m_followPlayback; }
    void SetFollowPlayback(bool on) { m_followPlayback = on; }
    // PrelistenBefore, PrelistenAfter: milliseconds played before and after a cut point when
    // listening to it (2000 each), 0 ... 60000.
    int PrelistenBeforeMs() const { return m_prelistenBefore; }
    void SetPrelistenBeforeMs(int ms) { m_prelistenBefore = std::clamp(ms, 0, kMaxPrelistenMs); }
    int PrelistenAfterMs() const { return m_prelistenAfter; }
    void SetPrelistenAfterMs(int ms) { m_prelistenAfter = std::clamp(ms, 0, kMaxPrelistenMs); }
    // WindowGeometry: size, position and maximised state of the main window
    // (QWidget::saveGeometry); empty until a window was closed.
    QByteArray WindowGeometry() const { return m_windowGeometry; }
    void SetWindowGeometry(const QByteArray &geometry) { m_windowGeometry = geometry; }
    static constexpr int kMaxPrelistenMs = 60000;
    // The view values above are written only once they were stored or differ from their
    // defaults, so files without them stay as they are.

    // Colours as stored: 32-bit values in the layout 0x00BBGGRR (red in the lowest byte).
    uint32_t ColorValue(ColorRole role) const;
    void SetColorValue(ColorRole role, uint32_t value);
    // The same colours as QColor (the top byte of the stored value is ignored / written 0).
    QColor Color(ColorRole role) const { return ToQColor(ColorValue(role)); }
    void SetColor(ColorRole role, const QColor &color) { SetColorValue(role, FromQColor(color)); }

    // Named accessors of the seven colours (QColor).
    QColor BackgroundColor() const { return Color(Background); }
    void SetBackgroundColor(const QColor &c) { SetColor(Background, c); }
    QColor CutPointerColor() const { return Color(CutPointer); }
    void SetCutPointerColor(const QColor &c) { SetColor(CutPointer, c); }
    QColor SelectedLineColor() const { return Color(SelectedLine); }
    void SetSelectedLineColor(const QColor &c) { SetColor(SelectedLine, c); }
    QColor GridLineColor() const { return Color(GridLine); }
    void SetGridLineColor(const QColor &c) { SetColor(GridLine, c); }
    QColor FrameLineColor() const { return Color(FrameLine); }
    void SetFrameLineColor(const QColor &c) { SetColor(FrameLine, c); }
    QColor TitleBackgroundColor() const { return Color(TitleBackground); }
    void SetTitleBackgroundColor(const QColor &c) { SetColor(TitleBackground, c); }
    QColor PositionTextColor() const { return Color(PositionText); }
    void SetPositionTextColor(const QColor &c) { SetColor(PositionText, c); }

    // The recent files, oldest first.
    QStringList RecentFiles() const { return m_recentFiles; }
    // Removes every entry equal to `path` (case-sensitive), appends it, and drops the oldest
    // entry while the list holds more than ten.
    void AddRecentFile(const QString &path);

    // Built-in colour schemes: 0 "默认", 1 "红". Any other index is named "<无效>".
    static int ColorSchemeCount();
    static QString ColorSchemeName(int index);
    // Sets the background to black and the other six colours of the scheme; an unknown index
    // changes nothing.
    void ApplyColorScheme(int index);

    // 0x00BBGGRR <-> QColor.
    static QColor ToQColor(uint32_t bgr);
    static uint32_t FromQColor(const QColor &color);

    // Name of the stored value of a colour, e.g. "GridLineColor".
    static QString ColorValueName(ColorRole role);

private:
    void Load();
    void ResetToDefaults();
    void ReadRecentList();
    void ReadViewValues();
    void SaveViewValues();

    std::unique_ptr<QSettings> m_settings;
    QString m_defaultFolder;
    int m_saveType = 0;
    int m_id3SaveType = 0;
    uint32_t m_colors[ColorRoleCount] = {};
    bool m_quickLoad = false;
    bool m_addDialogTimes = true;
    bool m_backgroundLevels = true;
    bool m_exactCuts = true;
    int m_id3v2Version = 3;
    bool m_keepSourceFrames = true;
    int m_nameStyle = 0;
    int m_framesPerColumn = 5;
    bool m_followPlayback = true;
    int m_prelistenBefore = 2000;
    int m_prelistenAfter = 2000;
    QByteArray m_windowGeometry;
    QStringList m_recentFiles;
};
