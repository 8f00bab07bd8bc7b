// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the add-cut-points dialog hands back (one point at a frame, or equal parts with an
// optional clear) and how it changes a cut point list. It owns no list and shows nothing.
#include <QString>

class CCutPointList;
class CCutPointRules;

class CAddCutPointRequest final {
public:
    enum Mode { AtFrame = 0, EqualParts = 1 };

    int mode = AtFrame;
    int frame = 0; // typed frame number (the dialog accepts only frames of the file)
    int parts = 0; // typed number of parts (the dialog accepts 2 to the number of frames)
    bool clearOld = false;
    bool exactFrame = false; // the frame came from a typed time: it goes in as it is


    // The typed frame truncated toward zero to a multiple of 5, the waveform's granularity.
    static int RoundedFrame(int frame) { return frame / 5 * 5; }

    // Applies the request to `list` of a file with `frameCount` frames: inserts the rounded
    // frame (the frame itself when exactFrame), or clears (when asked) and inserts the equal parts. Returns false, leaving the list
    // as it was, when the new points do not fit.
    bool ApplyTo(CCutPointList &list, int frameCount) const;
    // The same, leaving out every point that `rules` refuses (it would make a piece without
    // audio frames); `refusal` then tells the user why (a status-bar text), else it is cleared.
    bool ApplyTo(CCutPointList &list, int frameCount, const CCutPointRules &rules,
                 QString *refusal) const;
};
