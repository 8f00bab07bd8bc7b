// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file handed to the main window from outside (the file manager, the command line, a drop):
// what kind it is, and which MP3 file a cut point file or CUE sheet belongs to, so that the
// window can open that file before it reads the points.
#include <QString>

class CHandedFile final {
public:
    enum class Kind { Audio, PointFile, CueSheet };

    // By the name's suffix: ".ptl" and ".cue" (any case); everything else is opened as audio.
    static Kind KindOf(const QString &path);

    // The MP3 file `path` belongs to when it exists: for a CUE sheet its first FILE entry, taken
    // relative to the sheet's folder; for a ".ptl" file the MP3 file of the same base name in
    // its folder (".mp3" in any case). Empty when there is none, or for audio.
    static QString AudioFor(const QString &path);

    // True when both name the same existing file (through links and "..").
    static bool SameFile(const QString &a, const QString &b);
};
