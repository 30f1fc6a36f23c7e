/*
 * Checks that reordering and editing in the editor end up in the store, which the models, the
 * window and the tests share. A drag is played in two steps: the model packs rows into mime data,
 * then takes the same data back as a drop and moves the entries in the store. The tests read the
 * order from the store and afterwards check that selection, numbers and open rows followed.
 * Desktops and items are told apart by id, since their row numbers change with each move.
 */
#include "EditorFixture.h"

#include "windows/DesktopAccess.h"
#include "windows/DesktopListModel.h"
#include "windows/ItemList.h"
#include "windows/ItemListModel.h"
#include "windows/ItemRow.h"

#include <QLineEdit>
#include <QListView>
#include <QMimeData>

// The editor's lists over the store: reordering by drag and drop, and edits that find their
// desktop by id.
class EditorModelsTest : public QObject {
    Q_OBJECT

private slots:
    void movingDesktopsRenumbersThem_data();
    void movingDesktopsRenumbersThem();
    void droppedDesktopsMoveAndStaySelected();
    void droppedItemsLandBetweenRows_data();
    void droppedItemsLandBetweenRows();
    void anEditOfARemovedDesktopIsDropped();
};

namespace {

// Reads the order from the store and not from a model, so a move that changed only the view would
// be noticed.
QStringList names(const Store &store)
{
    QStringList result;
    for (const DesktopConfig &d : store.desktops())
        result.append(d.name);
    return result;
}

QStringList targets(const QList<LaunchItem> &items)
{
    QStringList result;
    for (const LaunchItem &item : items)
        result.append(item.target);
    return result;
}

// Makes one command item per line, with no app and the line as its target, so that targets() can
// show the order again.
QList<LaunchItem> commands(const QStringList &lines)
{
    QList<LaunchItem> items;
    for (const QString &line : lines)
        items.append(launchItem(ItemKind::command, std::nullopt, line));
    return items;
}

} // namespace

// The to column follows Qt's moveRow: it names the row to insert before, counted before the move.
// Moving A from 0 to 2 in A, B, C puts it before C and gives B, A, C; 3 means after the last row.
void EditorModelsTest::movingDesktopsRenumbersThem_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("order");

    QTest::newRow("first to the end") << 0 << 3 << QStringList{"B", "C", "A"};
    QTest::newRow("last to the top") << 2 << 0 << QStringList{"C", "A", "B"};
    QTest::newRow("down by one") << 0 << 2 << QStringList{"B", "A", "C"};
}

void EditorModelsTest::movingDesktopsRenumbersThem()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, order);
    // Only C has an item, so the item count shows whether a desktop's contents moved along with
    // its name.
    EditorFixture editor(editorWorld(3), {desktop("A"), desktop("B"), desktop("C", {launchItem(ItemKind::app, "x")})});
    DesktopListModel model(editor.store);

    QVERIFY(model.moveRow({}, from, {}, to));

    QCOMPARE(names(editor.store), order);
    for (int row = 0; row < 3; ++row) {
        const QModelIndex index = model.index(row);
        QCOMPARE(index.data().toString(), order[row]);
        // Numbers belong to positions and start at 1, so a moved desktop takes the number of its
        // new row.
        QCOMPARE(index.data(DesktopListModel::NumberRole).toLongLong(), row + 1);
        QCOMPARE(index.data(DesktopListModel::ItemCountRole).toInt(), order[row] == "C" ? 1 : 0);
    }
    // The fixture saved the layout at the start, so a pending save can only come from the move.
    QVERIFY(editor.store.hasPendingSave());
    // A move onto itself, or out of range, changes nothing.
    QVERIFY(!model.moveRow({}, 0, {}, 1));
    // With three rows, 3 is the last valid destination. Destination 1 above lies directly after
    // row 0 and would leave it where it is.
    QVERIFY(!model.moveRow({}, 0, {}, 4));
    QCOMPARE(names(editor.store), order);
}

void EditorModelsTest::droppedDesktopsMoveAndStaySelected()
{
    EditorFixture editor(editorWorld(3), {desktop("A"), desktop("B"), desktop("C")});
    editor.show();
    // The id is kept before the move, because afterwards the first desktop is B.
    const QUuid a = editor.store.desktops().first().id;
    QCOMPARE(editor.window.selection(), a);
    auto *list = editor.find<QListView>(QStringLiteral("desktopList"));
    QAbstractItemModel *model = list->model();

    // What a drop after the last row hands the model.
    std::unique_ptr<QMimeData> dragged(model->mimeData({model->index(0, 0)}));
    // Row and column -1 with an invalid parent are how Qt reports a drop on the empty part of a
    // view; the model has to read that as the end of the list.
    QVERIFY(model->canDropMimeData(dragged.get(), Qt::MoveAction, -1, -1, {}));
    QVERIFY(model->dropMimeData(dragged.get(), Qt::MoveAction, -1, -1, {}));

    QCOMPARE(names(editor.store), (QStringList{"B", "C", "A"}));
    QCOMPARE(editor.window.selection(), a);
    QCOMPARE(list->currentIndex().row(), 2);
    // The window must also renumber: A is still selected but is now third, and its placeholder
    // follows.
    QCOMPARE(editor.find<QLineEdit>(QStringLiteral("desktopName"))->placeholderText(), "Desktop 3");

    // Rows from elsewhere are not this list's to move.
    QMimeData foreign;
    // The content is the id of a real desktop, but under another mime type. The drop must be
    // refused because of the type, even though the id would be found.
    foreign.setData("application/x-tovali-item-ids", a.toString().toUtf8());
    QVERIFY(!model->dropMimeData(&foreign, Qt::MoveAction, 0, 0, {}));
}

void EditorModelsTest::droppedItemsLandBetweenRows_data()
{
    QTest::addColumn<int>("dragged");
    // Where the drop happens: above this row's middle, or below the last row for -1.
    QTest::addColumn<int>("over");
    // The order expected after the drop. Row 2 over row 0 lands before it and gives c, a, b; row 1
    // over itself changes nothing.
    QTest::addColumn<QStringList>("order");

    QTest::newRow("first below the last") << 0 << -1 << QStringList{"b", "c", "a"};
    QTest::newRow("last onto the first") << 2 << 0 << QStringList{"c", "a", "b"};
    QTest::newRow("onto itself") << 1 << 1 << QStringList{"a", "b", "c"};
}

void EditorModelsTest::droppedItemsLandBetweenRows()
{
    QFETCH(int, dragged);
    QFETCH(int, over);
    QFETCH(QStringList, order);
    EditorFixture editor(editorWorld(3), {desktop("One", commands({"a", "b", "c"}))});
    editor.show();
    auto *list = editor.find<ItemList>(QStringLiteral("itemList"));
    QCOMPARE(list->rows().size(), 3);
    const QUuid b = editor.store.desktops().first().items[1].id;
    // Opens the middle row before positions are measured, so that its state can be followed
    // through the move.
    list->expand(b);

    const QList<ItemRow *> rows = list->rows();
    // For -1 the last row's rectangle is shifted down by 40 pixels, to stand for the space below
    // the list.
    const QRect target = over >= 0 ? rows[over]->geometry() : rows.last()->geometry().translated(0, 40);
    // Row geometry is relative to the rows' parent, while dropRow is given a point in the
    // viewport, hence the mapping. The offset of 2 pixels from the top keeps the point in the
    // row's upper half, which means before that row.
    const QPoint point = rows.first()->parentWidget()->mapTo(list->viewport(), target.topLeft() + QPoint(20, 2));
    ItemListModel *model = nullptr;
    for (auto *candidate : editor.window.findChildren<ItemListModel *>())
        model = candidate;
    QVERIFY(model);
    std::unique_ptr<QMimeData> data(model->mimeData({model->index(dragged)}));
    // What the list's drop handler does with a drop there (a test cannot post a real drop).
    model->dropMimeData(data.get(), Qt::MoveAction, list->dropRow(point), 0, {});

    // The store is checked first, then the row widgets, which must still be three after the move.
    QCOMPARE(targets(editor.store.desktops().first().items), order);
    QCOMPARE(list->rows().size(), 3);
    // The open row stays open wherever it went.
    for (ItemRow *row : list->rows())
        QCOMPARE(row->isExpanded(), row->itemID() == b);
}

void EditorModelsTest::anEditOfARemovedDesktopIsDropped()
{
    EditorFixture editor(editorWorld(3), {desktop("A"), desktop("B")});
    // The access object keeps the desktop's id and looks it up again at each use, so it can
    // outlive the desktop it names.
    const DesktopAccess b(editor.store, editor.store.desktops()[1].id);
    QCOMPARE(b.number(), 2);
    b.update([](DesktopConfig &d) { d.name = "Mail"; });
    QCOMPARE(names(editor.store), (QStringList{"A", "Mail"}));

    // Removes B while b still refers to it, as when a desktop disappears during an edit.
    editor.store.setDesktops({editor.store.desktops().first()});
    b.update([](DesktopConfig &d) { d.name = "Lost"; });
    // The late edit must neither bring B back nor fall on A, which is the only desktop left.
    QCOMPARE(names(editor.store), QStringList{"A"});
    QCOMPARE(b.number(), std::nullopt);
    // Reading a removed desktop gives one with an empty name, so callers that need to know whether
    // it exists have to ask number().
    QVERIFY(b.read().name.isEmpty());
}

// The editor window and its lists are widgets, so a full QApplication is needed.
QTEST_MAIN(EditorModelsTest)
#include "tst_editormodels.moc"
