// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSettingsStore.h"

#include <QSettings>
#include <QStandardPaths>

#include <optional>

namespace {

const char *const kOrganisation = "Belmora Software";
const char *const kApplication = "Quorvel";
const char *const kRecentGroup = "Recent List";

const char *const kColorNames[CSettingsStore::ColorRoleCount] = {
    "BackgroundColor",   "CutPointerColor",      "SelectedLineColor", "GridLineColor",
    "FrameLineColor",    "TitleBackgroundColor", "PositionTextColor",
};

// Colours of the built-in schemes in 0x00BBGGRR, from the cut pointer to the position text.
constexpr uint32_t kSchemes[2][6] = {
    { 0x3E3EFF, 0x00FFFF, 0x266F43, 0x57A870, 0x11311E, 0xADDEC0 },
    { 0x0AC80A, 0x46B5F9, 0x002675, 0x0051F9, 0x323232, 0x6496FF },
};

// A stored 32-bit number: an integer that fits in 32 bits, signed or unsigned, taken as its
// 32-bit pattern. Anything else (missing, text that is not a whole number, too large) is
// unusable.
std::optional<uint32_t> ReadNumber(const QSettings &settings, const char *name)
{
    // A key that is absent gives an invalid QVariant, which counts as unusable.
    const QVariant v = settings.value(QLatin1String(name));
    if (!v.isValid())
        return std::nullopt;
    qlonglong n = 0;
    // Only integer types and text are accepted; any other stored type, a floating-point value for
    // instance, is unusable.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
        n = v.toLongLong();
        break;
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        // A large unsigned value is checked here, before the cast to a signed type could turn it
        // negative and slip past the range test below.
        if (u > 0xFFFFFFFFull)
            return std::nullopt;
        n = static_cast<qlonglong>(u);
        break;
    }
    case QMetaType::QString: {
        bool ok = false;
        // Text must be a whole base-10 number; "12abc" or an empty text fails toLongLong and is
        // unusable.
        n = v.toString().toLongLong(&ok, 10);
        if (!ok)
            return std::nullopt;
        break;
    }
    default:
        return std::nullopt;
    }
    // Both signed and unsigned 32-bit numbers are accepted: text "-1" passes and becomes
    // 0xFFFFFFFF, while 4294967296 is rejected.
    if (n < -2147483648LL || n > 0xFFFFFFFFLL)
        return std::nullopt;
    return static_cast<uint32_t>(n);
}

// A stored path: a text of at most kMaxPathBytes UTF-8 bytes.
std::optional<QString> ReadPath(const QSettings &settings, const QString &name)
{
    const QVariant v = settings.value(name);
    if (!v.isValid() || v.typeId() != QMetaType::QString)
        return std::nullopt;
    QString text = v.toString();
    // The limit is counted in UTF-8 bytes, not characters, so a path of 100 Chinese characters (3
    // bytes each, 300 bytes) is rejected.
    if (text.toUtf8().size() > CSettingsStore::kMaxPathBytes)
        return std::nullopt;
    return text;
}

bool ValidRole(CSettingsStore::ColorRole role)
{
    const int r = static_cast<int>(role);
    return r >= 0 && r < CSettingsStore::ColorRoleCount;
}

} // namespace

// An empty name selects the user's native settings; any other name opens that INI file. Either
// way, Load() runs before the constructor returns.
CSettingsStore::CSettingsStore(const QString &settingsFile)
{
    if (settingsFile.isEmpty())
        m_settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                 kOrganisation, kApplication);
    else
        m_settings = std::make_unique<QSettings>(settingsFile, QSettings::IniFormat);
    Load();
}

CSettingsStore::~CSettingsStore()
{
    // Saving on destruction makes changes persist even if Save() is never called.
    Save();
}

QString CSettingsStore::FileName() const
{
    return m_settings->fileName();
}

void CSettingsStore::Load()
{
    // If the backing store could not be read, nothing is taken from it and the defaults apply.
    if (m_settings->status() != QSettings::NoError) {
        ResetToDefaults();
        return;
    }
    // ExactCuts came later than the other values: a store without it keeps the default, and an
    // unusable one does not reset the rest.
    if (const auto exact = ReadNumber(*m_settings, "ExactCuts"))
        m_exactCuts = *exact != 0;
    if (const auto background = ReadNumber(*m_settings, "BackgroundLevels"))
        m_backgroundLevels = *background != 0;
    if (const auto version = ReadNumber(*m_settings, "Id3v2Version"))
        m_id3v2Version = ValidId3v2Version(static_cast<int>(*version));
    if (const auto keep = ReadNumber(*m_settings, "KeepSourceFrames"))
        m_keepSourceFrames = *keep != 0;
    if (const auto style = ReadNumber(*m_settings, "NameStyle"))
        SetNameStyle(static_cast<int>(*style));
    // Read in a fixed order; each value is kept at once, and the first unusable one stops the
    // reading, so the values read before it (ID3SaveType, QuickLoad) survive the reset.
    const auto folder = ReadPath(*m_settings, QStringLiteral("DefaultFolder"));
    if (!folder) {
        ResetToDefaults();
        return;
    }
    m_defaultFolder = *folder;
    // The helper stores a usable value through the given setter and reports whether there was one,
    // so the && chain below stops at the first missing or unusable value.
    auto number = [this](const char *name, auto store) {
        const auto n = ReadNumber(*m_settings, name);
        if (n)
            store(*n);
        return n.has_value();
    };
    // If SaveType is missing, neither ID3SaveType, the colours nor QuickLoad are read. Any colours
    // read before a failure are overwritten anyway, because the reset applies scheme 0 to all
    // seven.
    bool ok = number("SaveType", [this](uint32_t n) { m_saveType = static_cast<int>(n); })
        && number("ID3SaveType", [this](uint32_t n) { m_id3SaveType = static_cast<int>(n); });
    for (int role = 0; ok && role < ColorRoleCount; ++role)
        ok = number(kColorNames[role], [this, role](uint32_t n) { m_colors[role] = n; });
    ok = ok && number("QuickLoad", [this](uint32_t n) { m_quickLoad = n != 0; });
    if (!ok) {
        ResetToDefaults();
        return;
    }
    // Read apart from the fixed order: a missing or unusable value leaves the default (on).
    if (const auto times = ReadNumber(*m_settings, "AddDialogTimes"))
        m_addDialogTimes = *times != 0;
    // The view values and the recent list are read only when the fixed chain succeeded; a reset
    // leaves them at their defaults and the list empty.
    ReadViewValues();
    ReadRecentList();
}

void CSettingsStore::ReadViewValues()
{
    // Each read on its own: a missing or unusable value keeps its default.
    const auto number = [this](const char *name, int low, int high, int &value) {
        const auto n = ReadNumber(*m_settings, name);
        // The stored pattern is read as a signed 32-bit number before the range check: a stored
        // 4294967295 becomes -1, fails FramesPerColumn's lower bound of 1, and the default 5
        // stays.
        if (n && static_cast<int32_t>(*n) >= low && static_cast<int32_t>(*n) <= high)
            value = static_cast<int32_t>(*n);
    };
    number("FramesPerColumn", 1, 1000000000, m_framesPerColumn);
    number("PrelistenBefore", 0, kMaxPrelistenMs, m_prelistenBefore);
    number("PrelistenAfter", 0, kMaxPrelistenMs, m_prelistenAfter);
    if (const auto follow = ReadNumber(*m_settings, "FollowPlayback"))
        m_followPlayback = *follow != 0;
    const QVariant geometry = m_settings->value(QStringLiteral("WindowGeometry"));
    // Geometry is taken only when it was stored as a byte array; any other type leaves it empty.
    if (geometry.typeId() == QMetaType::QByteArray)
        m_windowGeometry = geometry.toByteArray();
}

void CSettingsStore::SaveViewValues()
{
    QSettings &s = *m_settings;
    const auto put = [&s](const char *name, int value, int fallback) {
        const QString key = QLatin1String(name);
        // A value is written if it differs from its default or the key already exists.
        // FramesPerColumn 5 with no key is not written, but once stored it is always updated, even
        // back to 5.
        if (value != fallback || s.contains(key))
            s.setValue(key, value);
    };
    put("FramesPerColumn", m_framesPerColumn, 5);
    put("FollowPlayback", m_followPlayback ? 1 : 0, 1);
    put("PrelistenBefore", m_prelistenBefore, 2000);
    put("PrelistenAfter", m_prelistenAfter, 2000);
    // Empty geometry is never written, so a stored geometry survives a session in which no window
    // was closed.
    if (!m_windowGeometry.isEmpty())
        s.setValue(QStringLiteral("WindowGeometry"), m_windowGeometry);
}

void CSettingsStore::ResetToDefaults()
{
    // Scheme 0 sets all seven colours, background included.
    ApplyColorScheme(0);
    const QStringList music = QStandardPaths::standardLocations(QStandardPaths::MusicLocation);
    // If no music folder is known, the default folder is empty.
    m_defaultFolder = music.isEmpty() ? QString() : music.first();
    // Only the folder, the save type and the colours are reset; every other value keeps what it
    // held.
    m_saveType = 1;
}

void CSettingsStore::ReadRecentList()
{
    m_settings->beginGroup(QLatin1String(kRecentGroup));
    // Entries are read "0", "1", ... up to the first missing, non-text or too-long one; everything
    // after a gap is ignored.
    for (int i = 0;; ++i) {
        const auto entry = ReadPath(*m_settings, QString::number(i));
        if (!entry)
            break;
        m_recentFiles.append(*entry);
    }
    m_settings->endGroup();
}

void CSettingsStore::Save()
{
    QSettings &s = *m_settings;
    s.setValue(QStringLiteral("DefaultFolder"), m_defaultFolder);
    s.setValue(QStringLiteral("SaveType"), m_saveType);
    s.setValue(QStringLiteral("ID3SaveType"), m_id3SaveType);
    for (int role = 0; role < ColorRoleCount; ++role)
        s.setValue(QLatin1String(kColorNames[role]), m_colors[role]);
    s.setValue(QStringLiteral("QuickLoad"), m_quickLoad ? 1 : 0);
    // AddDialogTimes and BackgroundLevels are written only when off or already stored, so a file
    // without them stays without them while they are on.
    if (!m_addDialogTimes || s.contains(QStringLiteral("AddDialogTimes")))
        s.setValue(QStringLiteral("AddDialogTimes"), m_addDialogTimes ? 1 : 0);
    if (!m_backgroundLevels || s.contains(QStringLiteral("BackgroundLevels")))
        s.setValue(QStringLiteral("BackgroundLevels"), m_backgroundLevels ? 1 : 0);
    s.setValue(QStringLiteral("ExactCuts"), m_exactCuts ? 1 : 0);
    const auto put = [&s](const char *name, int value, int fallback) {
        const QString key = QLatin1String(name);
        if (value != fallback || s.contains(key))
            s.setValue(key, value);
    };
    put("Id3v2Version", m_id3v2Version, 3);
    put("KeepSourceFrames", m_keepSourceFrames ? 1 : 0, 1);
    put("NameStyle", m_nameStyle, 0);
    SaveViewValues();
    // Removing the group first drops stale entries: a list that shrank from ten to three would
    // otherwise keep "3" to "9", and the next Load() would read them back.
    s.remove(QLatin1String(kRecentGroup));
    s.beginGroup(QLatin1String(kRecentGroup));
    for (int i = 0; i < m_recentFiles.size(); ++i)
        s.setValue(QString::number(i), m_recentFiles.at(i));
    s.endGroup();
    // sync() flushes the writes to the backing store right away, not at some later point.
    s.sync();
}

uint32_t CSettingsStore::ColorValue(ColorRole role) const
{
    // An out-of-range role reads as 0 instead of indexing past the array.
    return ValidRole(role) ? m_colors[role] : 0;
}

void CSettingsStore::SetColorValue(ColorRole role, uint32_t value)
{
    if (ValidRole(role))
        m_colors[role] = value;
}

void CSettingsStore::AddRecentFile(const QString &path)
{
    // Example: adding "a" to [a, b] gives [b, a], so a reopened file moves to the newest end.
    m_recentFiles.removeAll(path);
    m_recentFiles.append(path);
    while (m_recentFiles.size() > kMaxRecentFiles)
        m_recentFiles.removeFirst();
}

int CSettingsStore::ColorSchemeCount()
{
    return 2;
}

QString CSettingsStore::ColorSchemeName(int index)
{
    switch (index) {
    case 0:
        return QStringLiteral("默认");
    case 1:
        return QStringLiteral("红");
    default:
        return QStringLiteral("<无效>");
    }
}

void CSettingsStore::ApplyColorScheme(int index)
{
    // An index of 2 or more, or a negative one, leaves every colour unchanged.
    if (index < 0 || index >= ColorSchemeCount())
        return;
    m_colors[Background] = 0x000000;
    // This relies on CutPointer through PositionText being consecutive in the enum; the six table
    // entries fill them in that order.
    for (int i = 0; i < 6; ++i)
        m_colors[CutPointer + i] = kSchemes[index][i];
}

QColor CSettingsStore::ToQColor(uint32_t bgr)
{
    // The low byte is red: 0x123456 gives red 0x56, green 0x34, blue 0x12.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

uint32_t CSettingsStore::FromQColor(const QColor &color)
{
    // toRgb() first converts colours given as HSV or another spec; alpha is dropped.
    const QColor rgb = color.toRgb();
    return uint32_t(rgb.red()) | (uint32_t(rgb.green()) << 8) | (uint32_t(rgb.blue()) << 16);
}

QString CSettingsStore::ColorValueName(ColorRole role)
{
    return ValidRole(role) ? QString(QLatin1String(kColorNames[role])) : QString();
}
