// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSettingsCommit.h"

#include "CSettingsStore.h"

#include <QDir>
#include <QFileInfo>

bool CSettingsCommit::IsUsableFolder(const QString &path)
{
    if (path.trimmed().isEmpty())
        return false;
    const QFileInfo info(path);
    // Output goes into the folder, so a plain file is no use; an over-long path would make the
    // store drop every setting when it reads them back.
    return info.isDir()
        && QDir::cleanPath(info.absoluteFilePath()).toUtf8().size()
        <= CSettingsStore::kMaxPathBytes;
}

CSettingsCommit::FolderResult CSettingsCommit::ApplyGeneral(CSettingsStore &store,
                                                            const GeneralValues &values)
{
    store.SetSaveType(values.saveType);
    store.SetID3SaveType(values.id3SaveType);
    store.SetQuickLoad(values.quickLoad);
    store.SetExactCuts(values.exactCuts);
    store.SetId3v2Version(values.id3v2Version);
    store.SetKeepSourceFrames(values.keepSourceFrames);
    store.SetNameStyle(values.nameStyle);

    if (IsUsableFolder(values.folder)) {
        store.SetDefaultFolder(QDir::cleanPath(QFileInfo(values.folder).absoluteFilePath()));
        return FolderResult::Accepted;
    }
    if (values.saveType == 0) {
        store.SetSaveType(1);
        return FolderResult::Refused;
    }
    return FolderResult::Dropped;
}
