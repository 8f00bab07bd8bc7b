// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Takes the values of the general settings page over into the settings store after the settings
// sheet was confirmed: the two save choices, quick loading and, when it names an existing
// folder, the default output folder. It shows nothing; the sheet tells the user.
#include <QString>

class CSettingsStore;

class CSettingsCommit final {
public:
    // What the general page edits: save type (0 default folder, 1 ask every time), ID3 save type
    // (0 ask, 1 copy the source's tag, 2 none), the folder text, quick loading and exact cuts.
    struct GeneralValues {
        int saveType = 1;
        int id3SaveType = 0;
        QString folder;
        bool quickLoad = false;
        bool exactCuts = true; // pieces with their own header, sample-exact
        int id3v2Version = 3;  // ID3v2 tag in front of pieces: 3, 4 or 0 (none)
        bool keepSourceFrames = true;
        int nameStyle = 0;     // 0 "NN 标题.mp3", 1 the original numbered names
    };

    enum class FolderResult {
        Accepted, // the folder became the store's default folder
        Refused, // save type 0 with an unusable folder: the store now asks every time
        Dropped // save type 1 with an unusable folder: the text is forgotten silently
    };

    static QString InvalidFolderMessage()
    {
        return QStringLiteral("您输入的文件夹无效，请检查并重试！");
    }

    // An existing folder whose absolute path fits the store's path limit.
    static bool IsUsableFolder(const QString &path);

    // Writes save type, ID3 save type, quick loading and exact cuts into `store`, then checks
    // the folder. A refused folder leaves the store's previous default folder in place.
    static FolderResult ApplyGeneral(CSettingsStore &store, const GeneralValues &values);
};
