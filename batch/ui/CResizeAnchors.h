// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lets controls placed by dialog units follow a window that grows: each control keeps its place
// at the default size and moves right or down, or grows wider or taller, by the window's growth.
// It neither owns nor creates the controls.

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <vector>

class CResizeAnchors final
{
public:
    enum Flag { MoveX = 1, MoveY = 2, GrowW = 4, GrowH = 8 };

    // Records the control's place at the default size.
    void Add(QWidget *control, int flags);
    // Every direct child of `page`: `grower` grows both ways, controls right of it move right,
    // controls below it move down, and edits, bars and frames below it also grow wider.
    void AddAround(QWidget *page, QWidget *grower);
    // Places every control for a window `growth` pixels larger than the default.
    void Apply(const QSize &growth);

private:
    struct Entry
    {
        QPointer<QWidget> control;
        QRect base;
        int flags;
    };
    std::vector<Entry> m_entries;
};
