// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo of the cut point list over a table of edits: each step undone gives the exact
// list before it (and the same ".ptl" bytes), each step redone the list after it.
#include "CCutPointHistory.h"
#include "CCutPointList.h"

#include <QTest>

#include <functional>

using Ints = std::vector<int>;
using Edit = std::function<void(CCutPointList &)>;
Q_DECLARE_METATYPE(Ints)
Q_DECLARE_METATYPE(Edit)

namespace {

// The list is built with Assign so the start values go in exactly as given; the "delete" row
// relies on this to begin with its duplicate 500 still in place.
CCutPointList ListOf(const Ints &values)
{
    CCutPointList list;
    list.Assign(values);
    return list;
}

// Record takes a before and an after state, each built this way from the list's points and the
// piece titles, which default to none.
CCutPointHistory::State StateOf(const CCutPointList &list,
                                const CCutPointHistory::Titles &titles = {})
{
    return { list.Points(), titles };
}

// Only the title is set; the other two fields of the piece are left default.
CCutPointImport::Piece Titled(const char *title)
{
    return { QString::fromUtf8(title), {}, {} };
}

} // namespace

class TestCutHistory : public QObject {
    Q_OBJECT

private:
    // The edits a user can make, each as one step.
    static void AddEdits()
    {
        QTest::addColumn<Ints>("start");
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<Ints>("after");
        QTest::newRow("insert") << Ints { 100, 500 }
                                << Edit([](CCutPointList &l) { l.Insert(300); })
                                << Ints { 100, 300, 500 };
        // The list keeps equal values, so undoing this step must give back the two-point list, not
        // just any list that contains 500.
        QTest::newRow("insert equal value") << Ints { 100, 500 }
                                            << Edit([](CCutPointList &l) { l.Insert(500); })
                                            << Ints { 100, 500, 500 };
        // SetAt moves the point at index 0 from 100 up to 700 in steps of 50. The last value, 700,
        // is past 500, so Sort puts it at index 1 and the list becomes {500, 700, 900}. The test
        // records all of these moves as a single step.
        QTest::newRow("drag past a neighbour")
            << Ints { 100, 500, 900 } << Edit([](CCutPointList &l) {
                   // Many moves, then the sort of the release: one step.
                   for (int f = 100; f <= 700; f += 50)
                       l.SetAt(0, f);
                   l.Sort();
               })
            << Ints { 500, 700, 900 };
        // RemoveAtFrame(500) takes out both points on frame 500, not just one.
        QTest::newRow("delete") << Ints { 100, 500, 500, 900 }
                                << Edit([](CCutPointList &l) { l.RemoveAtFrame(500); })
                                << Ints { 100, 900 };
        QTest::newRow("clear") << Ints { 1, 2, 3 } << Edit([](CCutPointList &l) { l.Clear(); })
                               << Ints {};
        // Four parts of 100 frames add three points; the existing 7 stays in the list.
        QTest::newRow("equal parts") << Ints { 7 }
                                     << Edit([](CCutPointList &l) { l.InsertEqualParts(4, 100); })
                                     << Ints { 7, 24, 49, 74 };
        // RemoveAtPosition takes an index, so 1 removes the 20 and not a point on frame 1.
        QTest::newRow("editor removes by position")
            << Ints { 10, 20, 30 } << Edit([](CCutPointList &l) { l.RemoveAtPosition(1); })
            << Ints { 10, 30 };
        QTest::newRow("list loaded over old points")
            << Ints { 10, 20 } << Edit([](CCutPointList &l) { l.Assign({ 5, 6, 7000 }); })
            << Ints { 5, 6, 7000 };
        // Both values are merged in, and the expected list is sorted whatever order they were
        // given in.
        QTest::newRow("values added") << Ints { 10, 20 }
                                      << Edit([](CCutPointList &l) { l.InsertValues({ 15, 1 }, 0); })
                                      << Ints { 1, 10, 15, 20 };
        QTest::newRow("into empty") << Ints {} << Edit([](CCutPointList &l) { l.Insert(0); })
                                    << Ints { 0 };
    }

private slots:
    void undoRedoOneStep_data() { AddEdits(); }
    void undoRedoOneStep()
    {
        QFETCH(Ints, start);
        QFETCH(Edit, edit);
        QFETCH(Ints, after);

        CCutPointList list = ListOf(start);
        // The ".ptl" bytes are compared as well as the vector, so a list that matched in values
        // but was written differently would fail.
        const QByteArray fileBefore = CCutPointList::ToFileBytes(list.Points());
        const CCutPointHistory::State before = StateOf(list);
        edit(list);
        QCOMPARE(list.Points(), after);

        CCutPointHistory history;
        // Record returns true here because every row's edit changes the list.
        QVERIFY(history.Record(QStringLiteral("步骤"), before, StateOf(list)));
        QCOMPARE(history.UndoName(), QStringLiteral("步骤"));
        QVERIFY(!history.CanRedo());

        const CCutPointHistory::State *undone = history.Undo();
        QVERIFY(undone);
        // Undo only hands back the state to restore; the test applies its points to the list
        // itself with Assign.
        QVERIFY(list.Assign(undone->points));
        QCOMPARE(list.Points(), start);
        QCOMPARE(CCutPointList::ToFileBytes(list.Points()), fileBefore);
        QVERIFY(!history.CanUndo());
        QCOMPARE(history.RedoName(), QStringLiteral("步骤"));
        // With only one step recorded, a second undo has nothing left and returns null.
        QVERIFY(!history.Undo());

        const CCutPointHistory::State *redone = history.Redo();
        QVERIFY(redone);
        QVERIFY(list.Assign(redone->points));
        QCOMPARE(list.Points(), after);
        QVERIFY(!history.Redo());
    }

    // All edits one after the other, then all undone and all redone: every state in between
    // comes back exactly, by its own step's name.
    void undoRedoChain()
    {
        CCutPointList list = ListOf({ 40, 80 });
        CCutPointHistory history;
        // states[0] is the start list and states[i + 1] is the list after edit i, so undoing edit
        // i must give states[i].
        std::vector<Ints> states { list.Points() };
        const std::vector<std::pair<const char *, Edit>> edits = {
            { "插入", [](CCutPointList &l) { l.Insert(60); } },
            { "拖动", [](CCutPointList &l) { l.SetAt(0, 90); l.Sort(); } },
            { "等分", [](CCutPointList &l) { l.InsertEqualParts(3, 30); } },
            { "删除", [](CCutPointList &l) { l.RemoveAtFrame(80); } },
            { "清除", [](CCutPointList &l) { l.Clear(); } },
        };
        for (const auto &[name, edit] : edits) {
            const CCutPointHistory::State before = StateOf(list);
            edit(list);
            QVERIFY(history.Record(QString::fromUtf8(name), before, StateOf(list)));
            states.push_back(list.Points());
        }
        QCOMPARE(history.Count(), 5);
        // Undo walks back from the last edit, and each UndoName must be the name of the step about
        // to be undone.
        for (int i = 4; i >= 0; --i) {
            QCOMPARE(history.UndoName(), QString::fromUtf8(edits[size_t(i)].first));
            list.Assign(history.Undo()->points);
            QCOMPARE(list.Points(), states[size_t(i)]);
        }
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(history.RedoName(), QString::fromUtf8(edits[size_t(i)].first));
            list.Assign(history.Redo()->points);
            QCOMPARE(list.Points(), states[size_t(i) + 1]);
        }
    }

    // An edit that changes nothing is no step; a new step after an undo drops the redo side;
    // Clear forgets all; the oldest steps go beyond the limit.
    void recordingRules()
    {
        CCutPointHistory history;
        const CCutPointHistory::State a { { 1 }, {} };
        const CCutPointHistory::State b { { 1, 2 }, {} };
        const CCutPointHistory::State c { { 3 }, {} };
        // A before state equal to the after state gives no step, and Record returns false.
        QVERIFY(!history.Record(QStringLiteral("x"), a, a));
        QVERIFY(!history.CanUndo());
        QCOMPARE(history.UndoName(), QString());

        history.Record(QStringLiteral("ab"), a, b);
        history.Undo();
        // Recording after an undo drops the undone step "ab", so one step remains and there is
        // nothing to redo.
        history.Record(QStringLiteral("ac"), a, c);
        QVERIFY(!history.CanRedo());
        QCOMPARE(history.Count(), 1);
        QCOMPARE(history.UndoName(), QStringLiteral("ac"));

        history.Clear();
        QVERIFY(!history.CanUndo());
        QVERIFY(!history.CanRedo());

        // Step i goes from {i} to {i + 1}. The three oldest steps fall off past the limit, so the
        // earliest reachable state is the before state of step 3, which is {3}.
        for (int i = 0; i < CCutPointHistory::kLimit + 3; ++i)
            history.Record(QString::number(i), { { i }, {} }, { { i + 1 }, {} });
        QCOMPARE(history.Count(), CCutPointHistory::kLimit);
        int undone = 0;
        const CCutPointHistory::State *state = nullptr;
        // Keeps the last non-null result, which is the oldest state still held.
        while (const CCutPointHistory::State *s = history.Undo()) {
            state = s;
            ++undone;
        }
        QCOMPARE(undone, CCutPointHistory::kLimit);
        QCOMPARE(state->points, Ints { 3 });
    }

    // Piece texts are part of the state: undoing an import takes its titles back too.
    void titlesUndoWithTheList()
    {
        CCutPointHistory history;
        const CCutPointHistory::State before { { 10 }, {} };
        const CCutPointHistory::State after { { 20, 40 },
                                              { { 0, Titled("一") }, { 20, Titled("二") } } };
        history.Record(QStringLiteral("导入 CUE"), before, after);
        // Whole states are compared, titles included, so undoing the import must also remove its
        // titles.
        QCOMPARE(*history.Undo(), before);
        QCOMPARE(*history.Redo(), after);
    }

    void followMove_data()
    {
        QTest::addColumn<Ints>("before");
        QTest::addColumn<Ints>("after");
        QTest::addColumn<Ints>("keys");
        // In every row the titles start on keys 0, 20 and 40, and key 0 is kept in every row.
        QTest::newRow("drag carries the title") << Ints { 20, 40 } << Ints { 20, 55 } << Ints { 0, 20, 55 };
        // The point on 40 has moved to 60, past the old 40, and the expected keys become 0, 40 and
        // 60.
        QTest::newRow("drag past a neighbour") << Ints { 20, 40 } << Ints { 40, 60 } << Ints { 0, 40, 60 };
        QTest::newRow("insert keeps keys") << Ints { 20, 40 } << Ints { 20, 30, 40 } << Ints { 0, 20, 40 };
        QTest::newRow("delete keeps keys") << Ints { 20, 40 } << Ints { 40 } << Ints { 0, 20, 40 };
        QTest::newRow("two moved keeps keys") << Ints { 20, 40 } << Ints { 21, 41 } << Ints { 0, 20, 40 };
        // One of two points on frame 20 moved to 30 while the other stays on 20, so key 20 is
        // kept.
        QTest::newRow("duplicate left behind") << Ints { 20, 20, 40 } << Ints { 20, 30, 40 } << Ints { 0, 20, 40 };
    }
    void followMove()
    {
        QFETCH(Ints, before);
        QFETCH(Ints, after);
        QFETCH(Ints, keys);
        const CCutPointHistory::Titles titles { { 0, Titled("一") }, { 20, Titled("二") },
                                                { 40, Titled("三") } };
        const CCutPointHistory::Titles moved = CCutPointHistory::FollowMove(before, after, titles);
        Ints got;
        // Collects the keys in the order Titles iterates them; each row lists its expected keys in
        // ascending order.
        for (const auto &[key, piece] : moved)
            got.push_back(key);
        QCOMPARE(got, keys);
    }
};

// Only lists and history are tested here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestCutHistory)
#include "tst_cuthistory.moc"
