// SPDX-License-Identifier: GPL-3.0-or-later
#include "CAddCutPointRequest.h"

#include "CCutPointList.h"
#include "CCutPointRules.h"

bool CAddCutPointRequest::ApplyTo(CCutPointList &list, int frameCount) const
{
    if (mode == AtFrame)
        return list.Insert(exactFrame ? frame : RoundedFrame(frame));

    // Work on a copy so that a refused division does not leave the old points cleared.
    CCutPointList result = list;
    if (clearOld)
        result.Clear();
    if (!result.InsertEqualParts(parts, frameCount))
        return false;
    // The list is assigned only after a successful division, so a false return leaves it
    // unchanged.
    list = result;
    return true;
}

bool CAddCutPointRequest::ApplyTo(CCutPointList &list, int frameCount, const CCutPointRules &rules,
                                  QString *refusal) const
{
    QString note;
    std::vector<int> points;
    if (mode == AtFrame) {
        const int at = exactFrame ? frame : RoundedFrame(frame);
        // A refused point changes nothing and only fills the note. A full list returns false and
        // leaves refusal untouched.
        const CCutPointRules::Verdict verdict = rules.Check(list.Points(), at);
        if (verdict != CCutPointRules::Verdict::Allowed)
            note = CCutPointRules::Message(verdict, at);
        else if (list.IsFull())
            return false;
        else
            list.Insert(at);
    } else {
        int dropped = 0;
        // Merge starts from an empty list when clearOld is set, else from the existing points. The
        // size is checked before Assign, so an oversized result changes nothing.
        points = rules.Merge(clearOld ? std::vector<int>() : list.Points(),
                             CCutPointList::EqualPartPoints(parts, frameCount), &dropped);
        if (static_cast<int>(points.size()) > CCutPointList::kCapacity)
            return false;
        list.Assign(points);
        note = CCutPointRules::DroppedMessage(dropped);
    }
    if (refusal)
        *refusal = note;
    return true;
}
