#include "EditorFixture.h"

#include "support/TaskRunner.h"
#include "windows/DesktopListModel.h"
#include "windows/ElidedLabel.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

// The layout editor driven as a user would, on a simulated Mac.
class EditorWindowTest : public QObject {
    Q_OBJECT

private slots:
    void opensOnTheCurrentDesktop_data();
    void opensOnTheCurrentDesktop();
    void addingADesktopNamesAndSelectsIt();
    void removingDesktops_data();
    void removingDesktops();
    void blankNameShowsTheDesktopNumber();
    void goOnlyForDesktopsOnTheSystem();
    void captureReplacesTheItems_data();
    void captureReplacesTheItems();
    void restoreAsksTheApplicationUnlessOneRuns();
    void newItemsFromTheAddItemMenu();
    void aNewURLItemOpensReadyToEdit();
    void theFormFollowsTheKind();
    void choosersWriteTheirChoice();
    void trashRemovesTheItem();
    void anEditReachesTheFileAfterTheSaveDelay();
};

namespace {

// Clicks the sidebar's row of desktop number.
void clickDesktop(EditorFixture &editor, int number)
{
    // Desktop numbers start at 1 and model rows at 0, so desktop 2 is row 1.
    auto *list = editor.find<QListView>(QStringLiteral("desktopList"));
    const QRect row = list->visualRect(list->model()->index(number - 1, 0));
    // A row that does not exist has an empty rectangle, and its centre would send the click to
    // some other spot.
    QVERIFY(row.isValid());
    // visualRect() is in the viewport's coordinates, and item views take mouse input through the
    // viewport, so the click goes there and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
}

// Picks an entry of the first visible Add Item menu, and lets new rows appear.
void addItem(EditorFixture &editor, const QString &entry)
{
    // The window can hold more than one button of this name, for example one for an empty desktop
    // and one below a list. The user can reach just the visible one, so hidden ones are passed
    // over.
    for (QToolButton *button : editor.window.findChildren<QToolButton *>(QStringLiteral("addItem"))) {
        if (!button->isVisibleTo(&editor.window))
            continue;
        for (QAction *action : button->menu()->actions()) {
            if (action->text() == entry) {
                // Triggering the action directly avoids opening the popup menu.
                action->trigger();
                editor.settle();
                return;
            }
        }
    }
    QFAIL(qPrintable("no visible Add Item entry " + entry));
}

// Reads the texts in menu order, so a comparison also fixes the order of the entries.
QStringList menuEntries(EditorFixture &editor)
{
    QStringList entries;
    for (QAction *action : editor.find<QToolButton>(QStringLiteral("addItem"))->menu()->actions())
        entries.append(action->text());
    return entries;
}

bool visible(EditorFixture &editor, QWidget *widget)
{
    // Asks whether the widget would show inside the window. Unlike isVisible(), the answer does
    // not depend on the window itself being on screen.
    return widget->isVisibleTo(&editor.window);
}

QString shownTitle(EditorFixture &editor)
{
    for (QLabel *title : editor.window.findChildren<QLabel *>(QStringLiteral("emptyTitle"))) {
        if (visible(editor, title))
            return title->text();
    }
    // No visible title gives an empty string, which tests use to check that the desktop's items
    // are showing in its place.
    return {};
}

// Reads the store and not the widgets, so it shows what an edit really changed. The number counts
// from 1 and must exist in the layout.
QList<LaunchItem> itemsOf(EditorFixture &editor, int number)
{
    return editor.store.desktops().at(number - 1).items;
}

} // namespace

void EditorWindowTest::opensOnTheCurrentDesktop_data()
{
    QTest::addColumn<int>("active");
    QTest::addColumn<QString>("shown");

    QTest::newRow("desktop 3") << 3 << "Three";
    // Active desktop 0 stands for a space without a desktop number. The editor then opens on the
    // first desktop, as in the rules test for the initial selection.
    QTest::newRow("full-screen space") << 0 << "One";
}

void EditorWindowTest::opensOnTheCurrentDesktop()
{
    QFETCH(int, active);
    QFETCH(QString, shown);
    EditorFixture editor(editorWorld(4, active),
                         {desktop("One"), desktop("Two"), desktop("Three"), desktop("Four")});

    editor.show();

    // The name field and the sidebar are checked separately, because both have to follow the one
    // selection.
    QCOMPARE(editor.find<QLineEdit>(QStringLiteral("desktopName"))->text(), shown);
    auto *list = editor.find<QListView>(QStringLiteral("desktopList"));
    QCOMPARE(list->currentIndex().data().toString(), shown);
    QCOMPARE(editor.window.windowTitle(), "Tovali Layout");
    QCOMPARE(editor.window.minimumSize(), QSize(760, 460));
    QCOMPARE(editor.window.size(), QSize(860, 560));

    // Shown again later, the editor keeps what the user picked.
    clickDesktop(editor, 2);
    editor.window.hide();
    editor.show();
    QCOMPARE(editor.find<QLineEdit>(QStringLiteral("desktopName"))->text(), "Two");
}

void EditorWindowTest::addingADesktopNamesAndSelectsIt()
{
    EditorFixture editor(editorWorld(4), {desktop("A"), desktop("B"), desktop("C"), desktop("D")});
    editor.show();

    QTest::mouseClick(editor.find<QToolButton>(QStringLiteral("addDesktop")), Qt::LeftButton);

    QCOMPARE(editor.store.desktops().size(), 5);
    // A copy, so the checks below do not depend on the store's list staying in place.
    const DesktopConfig added = editor.store.desktops().last();
    QCOMPARE(added.name, "Desktop 5");
    // Selection is kept by id. The new desktop is the fifth, so its sidebar row below is 4.
    QCOMPARE(editor.window.selection(), added.id);
    QCOMPARE(editor.find<QLineEdit>(QStringLiteral("desktopName"))->text(), "Desktop 5");
    QCOMPARE(editor.find<QListView>(QStringLiteral("desktopList"))->currentIndex().row(), 4);
    QCOMPARE(shownTitle(editor), "Nothing on this desktop yet");
}

void EditorWindowTest::removingDesktops_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("left");
    // Empty: nothing selected.
    QTest::addColumn<QString>("selected");

    // Removing goes by the selected desktop. Nothing is clicked beforehand, so these rows rely on
    // the editor opening on the first one.
    QTest::newRow("first of three") << QStringList{"A", "B", "C"} << QStringList{"B", "C"} << "B";
    QTest::newRow("the only one") << QStringList{"A"} << QStringList{} << "";
}

void EditorWindowTest::removingDesktops()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, left);
    QFETCH(QString, selected);
    QList<DesktopConfig> layout;
    for (const QString &name : names)
        layout.append(desktop(name));
    EditorFixture editor(editorWorld(3), layout);
    editor.show();
    auto *remove = editor.find<QToolButton>(QStringLiteral("removeDesktop"));
    QVERIFY(remove->isEnabled());

    QTest::mouseClick(remove, Qt::LeftButton);

    QStringList stored;
    for (const DesktopConfig &d : editor.store.desktops())
        stored.append(d.name);
    QCOMPARE(stored, left);
    if (selected.isEmpty()) {
        // With the last desktop gone there is no selection, and the remove button has to switch
        // off because it would have nothing to act on.
        QCOMPARE(editor.window.selection(), std::nullopt);
        QCOMPARE(shownTitle(editor), "Pick a desktop");
        QVERIFY(!remove->isEnabled());
    } else {
        // In this branch the removed desktop was the first, so the new first one takes over the
        // selection and row 0.
        QCOMPARE(editor.window.selection(), editor.store.desktops().first().id);
        QCOMPARE(editor.find<QLineEdit>(QStringLiteral("desktopName"))->text(), selected);
        QCOMPARE(editor.find<QListView>(QStringLiteral("desktopList"))->currentIndex().row(), 0);
    }
}

void EditorWindowTest::blankNameShowsTheDesktopNumber()
{
    // The second name is two spaces: not empty, but blank once trimmed.
    EditorFixture editor(editorWorld(3), {desktop("One"), desktop("  ")});
    editor.show();
    clickDesktop(editor, 2);

    auto *name = editor.find<QLineEdit>(QStringLiteral("desktopName"));
    // The field shows the stored spaces unchanged, while the sidebar falls back to the number. The
    // editor must not tidy the name just by showing it.
    QCOMPARE(name->text(), "  ");
    QCOMPARE(name->placeholderText(), "Desktop 2");
    QCOMPARE(editor.find<QLabel>(QStringLiteral("desktopCaption"))->text(), "Desktop 2 in Mission Control");
    auto *list = editor.find<QListView>(QStringLiteral("desktopList"));
    QCOMPARE(list->model()->index(1, 0).data().toString(), "Desktop 2");

    // Typed names are kept as typed; the sidebar shows them trimmed.
    name->clear();
    QTest::keyClicks(name, " Mail ");
    QCOMPARE(editor.store.desktops().at(1).name, " Mail ");
    QCOMPARE(list->model()->index(1, 0).data().toString(), "Mail");
}

void EditorWindowTest::goOnlyForDesktopsOnTheSystem()
{
    // Five desktops in the layout against four on the system: desktop 5 can be edited but not
    // visited.
    EditorFixture editor(editorWorld(4), {desktop("1"), desktop("2"), desktop("3"), desktop("4"), desktop("5")});
    editor.show();
    clickDesktop(editor, 5);
    QVERIFY(!editor.find<QPushButton>(QStringLiteral("go"))->isEnabled());

    clickDesktop(editor, 2);
    auto *go = editor.find<QPushButton>(QStringLiteral("go"));
    QVERIFY(go->isEnabled());
    QTest::mouseClick(go, Qt::LeftButton);
    // The switch takes simulated time, so the number is read after all pending work has run.
    runUntilIdle(*editor.mac);
    QCOMPARE(editor.desktops.currentDesktopNumber(), 2);
}

void EditorWindowTest::captureReplacesTheItems_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("replaced");

    // Three desktops exist in the simulated world. Desktop 2 can be captured, and desktop 4 is in
    // the layout alone.
    QTest::newRow("desktop 2 holds Notes") << 2 << true;
    QTest::newRow("desktop 4 is not on the system") << 4 << false;
}

void EditorWindowTest::captureReplacesTheItems()
{
    QFETCH(int, number);
    QFETCH(bool, replaced);
    // Desktops 2 and 4 start with this same item, so a capture that replaced it and one that left
    // it alone give different results.
    const LaunchItem old = launchItem(ItemKind::command, std::nullopt, "make");
    EditorFixture editor(editorWorld(3), {desktop("1"), desktop("2", {old}), desktop("3"), desktop("4", {old})});
    editor.show();
    clickDesktop(editor, number);

    QTest::mouseClick(editor.find<QPushButton>(QStringLiteral("capture")), Qt::LeftButton);

    const QList<LaunchItem> items = itemsOf(editor, number);
    if (replaced) {
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().kind, ItemKind::app);
        QCOMPARE(items.first().appBundleID, "com.example.Notes");
    } else {
        // Equality includes the stored fields of the item, so an unsuccessful capture may neither
        // empty the list nor alter its entry.
        QCOMPARE(items, QList<LaunchItem>{old});
    }
}

void EditorWindowTest::restoreAsksTheApplicationUnlessOneRuns()
{
    EditorFixture editor(editorWorld(3), {desktop("1"), desktop("2", {launchItem(ItemKind::app, "com.apple.Terminal")})});
    editor.show();
    clickDesktop(editor, 2);
    auto *restore = editor.find<QPushButton>(QStringLiteral("restore"));
    auto *name = editor.find<QLineEdit>(QStringLiteral("desktopName"));
    QCOMPARE(restore->text(), "Restore");
    QVERIFY(restore->isDefault());

    // Return in a text field ends the edit there; elsewhere it presses the default button.
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    // Return was taken by the name field. If it had also reached the default button, a request
    // would be listed here.
    QCOMPARE(editor.restoreRequests, QList<qint64>{});
    QWidget *window = name->window();
    // With the focus gone from the field, Return is sent to the window itself, which passes it to
    // the default button.
    name->clearFocus();
    QTest::keyClick(window, Qt::Key_Return);
    // The editor asks with the selected desktop's number and does not restore by itself: the
    // fixture records the request, and no run has started yet.
    QCOMPARE(editor.restoreRequests, QList<qint64>{2});

    // The test plays the application's part. The coroutine runs up to its first wait before
    // returning, so the restorer already reports a run on the next line.
    QCoro::Task<> run = editor.restorer.restore(2);
    QVERIFY(editor.restorer.isRunning());
    QCOMPARE(restore->text(), "Restoring…");
    QVERIFY(!restore->isEnabled());
    QTest::keyClick(window, Qt::Key_Return);
    // Still the one request from before: the disabled default button must ignore Return while a
    // run is under way.
    QCOMPARE(editor.restoreRequests.size(), 1);

    // Takes over the task and moves the simulated clock until it finishes. The button then has to
    // recover without any further input.
    runToEnd(editor.clock(), std::move(run));
    QCOMPARE(restore->text(), "Restore");
    QVERIFY(restore->isEnabled());
}

void EditorWindowTest::newItemsFromTheAddItemMenu()
{
    EditorFixture editor(editorWorld(3), {desktop("One")});
    editor.show();
    QCOMPARE(shownTitle(editor), "Nothing on this desktop yet");
    // The extra parentheses keep the macro from reading the commas in the list as separate
    // arguments.
    QCOMPARE(menuEntries(editor), (QStringList{"Folder or File…", "App…", "URL", "Shell Command"}));

    // Cancelled choosers add nothing.
    addItem(editor, "Folder or File…");
    addItem(editor, "App…");
    QVERIFY(itemsOf(editor, 1).isEmpty());

    // The choice is a full path under the simulated home folder. It is expected back below in its
    // short form with "~".
    editor.choosers.fileOrFolder = editor.mac->folders().home() + "/code/api";
    addItem(editor, "Folder or File…");
    editor.choosers.app = "com.apple.Terminal";
    addItem(editor, "App…");
    // No chooser is involved here, so the answers set above have no effect on this entry.
    addItem(editor, "Shell Command");

    const QList<LaunchItem> items = itemsOf(editor, 1);
    // New items go to the end, so the list has the order in which they were added.
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[0].target, "~/code/api");
    QCOMPARE(items[1].appBundleID, "com.apple.Terminal");
    QCOMPARE(items[2].kind, ItemKind::command);
    QCOMPARE(shownTitle(editor), QString());
    // With items on the desktop, the hint takes part in the view and the empty title is gone.
    QVERIFY(visible(editor, editor.find<QLabel>(QStringLiteral("recognitionHint"))));
}

void EditorWindowTest::aNewURLItemOpensReadyToEdit()
{
    // Starts with one item, so that the test can tell an open new row from an old one that should
    // stay closed.
    EditorFixture editor(editorWorld(3), {desktop("One", {launchItem(ItemKind::command, std::nullopt, "make")})});
    editor.show();

    addItem(editor, "URL");

    const QList<LaunchItem> items = itemsOf(editor, 1);
    QCOMPARE(items.size(), 2);
    const LaunchItem added = items.last();
    QCOMPARE(added.kind, ItemKind::open);
    QCOMPARE(added.target, "https://");
    QCOMPARE(added.appBundleID, std::nullopt);
    QCOMPARE(added.match, QString());

    // Relies on the rows being children in the order of the items: rows[0] is the command that was
    // there, rows[1] the new URL.
    const auto rows = editor.window.findChildren<QWidget *>(QStringLiteral("itemRow"));
    QCOMPARE(rows.size(), 2);
    // Only the new row is open.
    QVERIFY(!visible(editor, rows[0]->findChild<QLineEdit *>(QStringLiteral("match"))));
    QWidget *row = rows[1];
    QVERIFY(visible(editor, row->findChild<QLineEdit *>(QStringLiteral("match"))));
    QCOMPARE(row->findChild<QLabel *>(QStringLiteral("appField"))->text(), "Default app");
    QCOMPARE(row->findChild<QLineEdit *>(QStringLiteral("target"))->text(), "https://");
    QCOMPARE(row->findChild<QLineEdit *>(QStringLiteral("match"))->text(), QString());
}

void EditorWindowTest::theFormFollowsTheKind()
{
    // App, target and match are all filled in, so a field lost while the kind changes would be
    // noticed.
    const LaunchItem item = launchItem(ItemKind::open, "com.apple.Terminal", "~/code/api", "api");
    EditorFixture editor(editorWorld(3), {desktop("One", {item})});
    editor.show();
    auto *row = editor.find<QWidget>(QStringLiteral("itemRow"));
    QCOMPARE(row->findChild<ElidedLabel *>(QStringLiteral("itemSubtitle"))->text(),
             "Open in Terminal · title contains “api”");
    // The header opens the form. Before this click the fields below would count as hidden whatever
    // the kind.
    QTest::mouseClick(row->findChild<QWidget *>(QStringLiteral("itemHeader")), Qt::LeftButton);

    // These pointers are used again after the kind has changed, so the row has to show and hide
    // its widgets and not build new ones.
    auto *kind = row->findChild<QComboBox *>(QStringLiteral("kind"));
    auto *clear = row->findChild<QPushButton *>(QStringLiteral("clearApp"));
    auto *target = row->findChild<QLineEdit *>(QStringLiteral("target"));
    auto *command = row->findChild<QLineEdit *>(QStringLiteral("command"));
    auto *match = row->findChild<QLineEdit *>(QStringLiteral("match"));
    QCOMPARE(kind->currentText(), "Open file, folder or URL");
    QVERIFY(visible(editor, clear));
    QVERIFY(visible(editor, target));
    QVERIFY(!visible(editor, command));
    QCOMPARE(match->placeholderText(), "Optional — folder/file name is used by default");

    // An app item has no target, and cannot go without its app.
    kind->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which Qt sends for a choice made by the user.
    // The test emits it by hand, as if the entry had been picked. Index 1 is the app kind and
    // index 2 the command kind.
    emit kind->activated(1);
    QCOMPARE(itemsOf(editor, 1).first().kind, ItemKind::app);
    QVERIFY(!visible(editor, clear));
    QVERIFY(!visible(editor, target));
    QVERIFY(!visible(editor, command));
    QCOMPARE(match->placeholderText(), "Optional — any window of the app");

    kind->setCurrentIndex(2);
    emit kind->activated(2);
    QVERIFY(visible(editor, command));
    // Target and command are two fields over one stored text, so the former path appears as the
    // command.
    QCOMPARE(command->text(), "~/code/api");
    // A font can ask for fixed pitch, or resolve to a fixed-pitch family without asking. Either is
    // accepted, because fonts differ between machines.
    QVERIFY(command->font().fixedPitch() || QFontInfo(command->font()).fixedPitch());
    QCOMPARE(match->placeholderText(), "Recommended, otherwise it runs on every restore");

    // The other fields stayed as they were.
    LaunchItem expected = item;
    // Built from the original item with just the kind changed. It proves that going through the
    // app kind, which hides the target, did not erase the target, app or match.
    expected.kind = ItemKind::command;
    QCOMPARE(itemsOf(editor, 1), QList<LaunchItem>{expected});

    // Clear is available again because a command can do without its app. Using it empties the
    // stored id and hides the button.
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(itemsOf(editor, 1).first().appBundleID, std::nullopt);
    QCOMPARE(row->findChild<QLabel *>(QStringLiteral("appField"))->text(), "None (optional)");
    QVERIFY(!visible(editor, clear));
}

void EditorWindowTest::choosersWriteTheirChoice()
{
    const LaunchItem original = launchItem(ItemKind::open, std::nullopt, "/tmp");
    EditorFixture editor(editorWorld(3), {desktop("One", {original})});
    editor.show();
    auto *row = editor.find<QWidget>(QStringLiteral("itemRow"));
    QTest::mouseClick(row->findChild<QWidget *>(QStringLiteral("itemHeader")), Qt::LeftButton);
    auto *choose = row->findChild<QPushButton *>(QStringLiteral("chooseApp"));
    auto *browse = row->findChild<QPushButton *>(QStringLiteral("browse"));

    // Cancelled: nothing changes.
    QTest::mouseClick(choose, Qt::LeftButton);
    QTest::mouseClick(browse, Qt::LeftButton);
    QCOMPARE(itemsOf(editor, 1), QList<LaunchItem>{original});

    // The answers are set after the form was opened, so the buttons must ask when clicked.
    editor.choosers.app = "com.apple.Terminal";
    editor.choosers.fileOrFolder = editor.mac->folders().home() + "/notes.md";
    QTest::mouseClick(choose, Qt::LeftButton);
    QTest::mouseClick(browse, Qt::LeftButton);

    const LaunchItem item = itemsOf(editor, 1).first();
    QCOMPARE(item.appBundleID, "com.apple.Terminal");
    QCOMPARE(item.target, "~/notes.md");
    // The store holds the bundle id, while the form shows the app's name.
    QCOMPARE(row->findChild<QLabel *>(QStringLiteral("appField"))->text(), "Terminal");
    QCOMPARE(row->findChild<QLineEdit *>(QStringLiteral("target"))->text(), "~/notes.md");
}

void EditorWindowTest::trashRemovesTheItem()
{
    const LaunchItem first = launchItem(ItemKind::command, std::nullopt, "make");
    const LaunchItem second = launchItem(ItemKind::app, "com.apple.Terminal");
    EditorFixture editor(editorWorld(3), {desktop("One", {first, second})});
    editor.show();

    // Found once and used for both removals. Taking out the first row therefore has to leave the
    // second row's widget alive, or rows[1] would point at a deleted one.
    auto rows = editor.window.findChildren<QWidget *>(QStringLiteral("itemRow"));
    QTest::mouseClick(rows[0]->findChild<QToolButton *>(QStringLiteral("removeItem")), Qt::LeftButton);
    // The remaining item must be the second, unchanged, which shows that the button acts on its
    // own row.
    QCOMPARE(itemsOf(editor, 1), QList<LaunchItem>{second});

    QTest::mouseClick(rows[1]->findChild<QToolButton *>(QStringLiteral("removeItem")), Qt::LeftButton);
    QVERIFY(itemsOf(editor, 1).isEmpty());
    // Removing the last item brings back the empty view.
    QCOMPARE(shownTitle(editor), "Nothing on this desktop yet");
    // The sidebar's count follows.
    auto *list = editor.find<QListView>(QStringLiteral("desktopList"));
    // The count is read through the model's own role, so it is checked apart from how the sidebar
    // draws it.
    QCOMPARE(list->model()->index(0, 0).data(DesktopListModel::ItemCountRole).toInt(), 0);
}

void EditorWindowTest::anEditReachesTheFileAfterTheSaveDelay()
{
    EditorFixture editor(editorWorld(3), {desktop("One")});
    editor.show();
    const QString file = editor.store.fileURL();
    // Reads the file anew on each call. A file that can't be opened gives an empty text, so the
    // check before the save also holds if no file has been written yet.
    const auto fileText = [&] {
        QFile layout(file);
        return layout.open(QIODevice::ReadOnly) ? QString::fromUtf8(layout.readAll()) : QString();
    };
    const qint64 start = editor.clock().now();

    // The text goes after the existing name, giving "One Work". The store has it at once, and the
    // file has to wait.
    QTest::keyClicks(editor.find<QLineEdit>(QStringLiteral("desktopName")), " Work");
    QCOMPARE(editor.store.desktops().first().name, "One Work");

    // The two steps meet exactly at the limit: nothing is written after 399 ms, and one more
    // millisecond brings the save.
    runFor(*editor.mac, 399);
    QVERIFY(!fileText().contains("One Work"));
    runFor(*editor.mac, 1);
    QVERIFY(fileText().contains("\"One Work\""));
    // Typing took no simulated time, and the save needed no more than the 400 ms run here.
    QCOMPARE(editor.clock().now() - start, 400);
}

// The editor is made of widgets, which need a full application object.
QTEST_MAIN(EditorWindowTest)
#include "tst_editorwindow.moc"
