// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cut point list: up to 1024 frame numbers in ascending order, the segment and block lists
// derived from it, and the ".ptl" cut point file. It knows nothing of the open file or of the
// cursor; callers pass the frame count and the cursor frame where an operation needs them.
#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

class CCutPointList final {
public:
    using Range = std::pair<int, int>;

    // Most entries the list holds; an insert into a full list is refused.
    static constexpr int kCapacity = 1024;
    // Message (UTF-8) the caller shows in an "错误" box when an insert is refused.
    static constexpr const char *kFullMessage = "分割点已达到上限 1024 个，不能再添加！";
    // The two key bytes of every line of a ".ptl" file: "帧" in GBK.
    static constexpr const char kFileKey[3] = "\xD6\xA1";

    CCutPointList() = default;

    int Count() const { return static_cast<int>(m_points.size()); }
    bool IsEmpty() const { return m_points.empty(); }
    bool IsFull() const { return Count() >= kCapacity; }
    // Entry at position `pos` (0 <= pos < Count()).
    int At(int pos) const { return m_points[static_cast<size_t>(pos)]; }
    // All entries in list order.
    const std::vector<int> &Points() const { return m_points; }
    // Full message as QString.
    static QString FullMessage() { return QString::fromUtf8(kFullMessage); }

    // Inserts `frame` after every entry that is less than or equal to it (equal values are
    // kept). Returns false, changing nothing, when the list is full.
    bool Insert(int frame);
    // Same, with -1 standing for `cursorFrame`.
    bool Insert(int frame, int cursorFrame);
    // Inserts the parts - 1 points a-1, 2a-1, ..., (parts-1)*a-1 with a = frameCount / parts,
    // dividing the file into equal parts (the remainder goes to the last part). Nothing happens
    // when parts <= 1 or parts > frameCount. Returns false, changing nothing, when the points
    // would not all fit.
    bool InsertEqualParts(int parts, int frameCount);
    // The points InsertEqualParts inserts (none when parts <= 1 or parts > frameCount).
    static std::vector<int> EqualPartPoints(int parts, int frameCount);
    // Inserts each value with Insert(value, cursorFrame), in order, until the list is full.
    // Returns how many values did not fit (0 when all went in).
    int InsertValues(const std::vector<int> &values, int cursorFrame);
    // Empties the list.
    void Clear() { m_points.clear(); }
    // Makes the list exactly `points` (a state restored by undo or redo); false, changing
    // nothing, when there are more than kCapacity of them.
    bool Assign(const std::vector<int> &points);
    // Removes every entry equal to `frame`; returns how many went.
    int RemoveAtFrame(int frame);
    // Removes the entry at `pos`; false when pos is out of range.
    bool RemoveAtPosition(int pos);
    // Overwrites the entry at `pos` without sorting (a mouse drag); false when out of range.
    bool SetAt(int pos, int frame);
    // Restores ascending order (after SetAt).
    void Sort();

    // Inclusive frame ranges for saving the pieces: [0, c0], [c0+1, c1], ..., [cLast+1, N-1];
    // with no points the single range [0, N-1]. Equal points give a range with first > last.
    std::vector<Range> Segments(int frameCount) const;
    // Blocks (first, end) read as frames first ... end-1: (0, c0), (c0, c1), ..., (cLast, N);
    // with no points the single block (0, N).
    std::vector<Range> Blocks(int frameCount) const;

    // The ".ptl" bytes of `points`: per entry D6 A1 "=" decimal CR LF.
    static QByteArray ToFileBytes(const std::vector<int> &points);
    // The values of the "帧=" lines of `bytes`, in file order. CR before LF is dropped, a last
    // line without LF is ignored, other lines are skipped, the value is read like atoi (leading
    // white space, optional sign, digits; 0 without digits; clamped to 32 bits).
    static std::vector<int> ParseFileBytes(const QByteArray &bytes);

    // Writes the list to `path` (created or truncated). False when it could not be written.
    bool SaveFile(const QString &path) const;
    // Reads the values of a ".ptl" file without touching any list. `ok` (optional) is set to
    // false when the file could not be opened or read; the result is then empty.
    static std::vector<int> LoadFile(const QString &path, bool *ok = nullptr);

private:
    std::vector<int> m_points;
};
