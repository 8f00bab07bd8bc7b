// SPDX-License-Identifier: GPL-3.0-or-later
#include "CCutPointHistory.h"

#include <algorithm>
#include <iterator>

bool CCutPointHistory::Record(const QString &name, const State &before, const State &after)
{
    if (before == after)
        return false;
    // A new step drops every undone step from m_index on, so redo is lost.
    m_steps.erase(m_steps.begin() + m_index, m_steps.end());
    m_steps.push_back({ name, before, after });
    // Past kLimit the oldest step is dropped. m_index then equals the size, so every step left can
    // be undone.
    if (static_cast<int>(m_steps.size()) > kLimit)
        m_steps.erase(m_steps.begin());
    m_index = static_cast<int>(m_steps.size());
    return true;
}

QString CCutPointHistory::UndoName() const
{
    return CanUndo() ? m_steps[static_cast<size_t>(m_index - 1)].name : QString();
}

QString CCutPointHistory::RedoName() const
{
    return CanRedo() ? m_steps[static_cast<size_t>(m_index)].name : QString();
}

const CCutPointHistory::State *CCutPointHistory::Undo()
{
    if (!CanUndo())
        return nullptr;
    --m_index;
    // With two steps and m_index 2, Undo moves to 1 and returns step 1's before state. Redo then
    // returns that same step's after state.
    return &m_steps[static_cast<size_t>(m_index)].before;
}

const CCutPointHistory::State *CCutPointHistory::Redo()
{
    if (!CanRedo())
        return nullptr;
    ++m_index;
    return &m_steps[static_cast<size_t>(m_index - 1)].after;
}

void CCutPointHistory::Clear()
{
    m_steps.clear();
    m_index = 0;
}

CCutPointHistory::Titles CCutPointHistory::FollowMove(const std::vector<int> &before,
                                                      const std::vector<int> &after,
                                                      const Titles &titles)
{
    if (before.size() != after.size() || titles.empty())
        return titles;
    std::vector<int> a = before;
    std::vector<int> b = after;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::vector<int> gone;
    std::vector<int> came;
    // Sorted copies make set_difference give the frames found only in before (gone) and only in
    // after (came). For example, {100,200} to {100,250} gives gone {200} and came {250}, and the
    // texts at 200 move to 250.
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(gone));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(came));
    if (gone.size() != 1 || came.size() != 1)
        return titles;
    // Another point still at the old frame keeps the texts there.
    if (std::count(b.begin(), b.end(), gone[0]) > 0)
        return titles;
    Titles result = titles;
    auto it = result.find(gone[0]);
    // Nothing moves when the old frame has no texts or the new frame already has some.
    if (it == result.end() || result.count(came[0]))
        return titles;
    CCutPointImport::Piece piece = it->second;
    result.erase(it);
    result.emplace(came[0], piece);
    return result;
}
