// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which cut points an open file allows. Every piece the points make must hold an audio frame,
// both as the save wizard cuts them (segments [0, c0], [c0 + 1, c1], ..., [cLast + 1, N - 1])
// and as the save-block dialog cuts them (blocks [0, c0), [c0, c1), ..., [cLast, N)). With the
// audio frames [first, end) of the index (a Xing/Info header frame before them, a frame cut
// short by the end of the file after them), a point p is allowed when first < p < end - 1 and
// no other point lies on the same frame. It knows nothing of the file beyond those two numbers.
#include <QString>

#include <vector>

class CCutPointRules final {
public:
    enum class Verdict {
        Allowed,
        Duplicate, // another point lies on the same frame: the piece between them is empty
        TooEarly,  // the first piece would hold no audio frame (frame 0, negative, header)
        TooLate,   // the last piece would hold no audio frame (the last frame or beyond)
    };

    // No file: no point is allowed.
    CCutPointRules() = default;
    // Audio frames [firstAudio, audioEnd) of the index.
    CCutPointRules(int firstAudio, int audioEnd);

    int FirstAudio() const { return m_first; }
    int AudioEnd() const { return m_end; }
    // The smallest and largest frame a point may have (none when Lowest() > Highest()).
    int Lowest() const { return m_first + 1; }
    int Highest() const { return m_end - 2; }

    // The verdict on adding `frame` to the ascending list `points`.
    Verdict Check(const std::vector<int> &points, int frame) const;
    // The first point of the ascending list `points` that makes an empty piece, with its
    // verdict; Verdict::Allowed (and -1) when the list is fine.
    Verdict FindFault(const std::vector<int> &points, int *frame = nullptr) const;
    // `values` added in turn to the ascending list `points` (each after the equal ones, as the
    // list inserts), leaving out every value that would make an empty piece; `dropped` counts
    // those. The result is ascending.
    std::vector<int> Merge(std::vector<int> points, const std::vector<int> &values,
                           int *dropped = nullptr) const;

    // Status-bar text for a refused point at `frame` (Chinese).
    static QString Message(Verdict verdict, int frame);
    // Text for `dropped` points left out of a loaded list (empty when none were).
    static QString DroppedMessage(int dropped);

private:
    int m_first = 0;
    int m_end = 0;
};
