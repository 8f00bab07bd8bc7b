#include "CAddCutPointRequest.h"

#include "CCutPointList.h"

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
    list = result;
    return true;
}
