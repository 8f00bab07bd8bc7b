// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Undo and redo of the cut point list: each step keeps the list (and the piece texts an imported
// sheet gave) before and after one user action, under the action's name. It owns only these
// snapshots; the caller applies the state it hands back.
#include <QString>

#include <map>
#include <vector>

#include "CCutPointImport.h"

class CCutPointHistory final {
public:
    // Piece texts by the first frame of the piece's block: 0 for the first piece, else the cut
    // point it starts at. Keyed by frame, they stay with their pieces when other cuts change.
    using Titles = std::map<int, CCutPointImport::Piece>;

    struct State {
        std::vector<int> points;
        Titles titles;
        bool operator==(const State &) const = default;
    };

    // Most steps kept; the oldest go first.
    static constexpr int kLimit = 500;

    // Records the change `before` -> `after` made by the action `name`. Nothing is recorded
    // when both are equal. Steps undone before are dropped. True when a step was added.
    bool Record(const QString &name, const State &before, const State &after);

    bool CanUndo() const { return m_index > 0; }
    bool CanRedo() const { return m_index < static_cast<int>(m_steps.size()); }
    // Name of the step Undo / Redo would take back or do again (empty when none).
    QString UndoName() const;
    QString RedoName() const;
    // Steps back / forward; returns the state to apply, or nullptr when there is no step.
    const State *Undo();
    const State *Redo();
    // Forgets every step (another file was opened).
    void Clear();

    int Count() const { return static_cast<int>(m_steps.size()); }
    int Index() const { return m_index; } // steps that Undo can take back

    // The texts of `before` carried over to `after` when one cut point moved (a drag or an
    // edit): the piece that started at the old frame now starts at the new one. Other
    // changes keep the texts as they are.
    static Titles FollowMove(const std::vector<int> &before, const std::vector<int> &after,
                             const Titles &titles);

private:
    struct Step {
        QString name;
        State before;
        State after;
    };
    std::vector<Step> m_steps;
    int m_index = 0;
};
