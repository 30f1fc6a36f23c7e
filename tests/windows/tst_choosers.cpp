/*
 * Drives the two dialogs as a user would, with clicks and typed keys, and then checks the dialog
 * result and the path or bundle ID it gives. The file dialog works on a temporary folder, the app
 * chooser on the apps of a simulated Mac described in JSON. Widgets are found by object name, so
 * renaming one in a dialog breaks these tests. Each dialog is shown without a nested event loop,
 * since a blocking one would never let the test reach its clicks.
 */
#include "support/SimWorld.h"
#include "windows/AppChooser.h"
#include "windows/FileOrFolderDialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// The two dialogs behind the editor's Browse… and Choose… buttons, opened without blocking.
class ChoosersTest : public QObject {
    Q_OBJECT

private slots:
    void fileOrFolderDialogTakesBoth_data();
    void fileOrFolderDialogTakesBoth();
    void fileOrFolderDialogSaysWhatItPicks();
    void appChooserFiltersAndGivesTheBundleID();
    void appChooserTakesTheFirstMatchOnReturn();
};

// Both columns are relative to the temporary home folder; an empty chosen means that folder
// itself.
void ChoosersTest::fileOrFolderDialogTakesBoth_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("a file") << "notes.md" << "notes.md";
    QTest::newRow("a folder") << "code" << "code";
    QTest::newRow("nothing: the folder shown") << "" << "";
}

void ChoosersTest::fileOrFolderDialogTakesBoth()
{
    QFETCH(QString, selected);
    QFETCH(QString, chosen);
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkdir("code"));
    QFile file(home.filePath("notes.md"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    FileOrFolderDialog dialog(home.path());
    dialog.open();
    QCOMPARE(dialog.directory().absolutePath(), QDir(home.path()).absolutePath());
    // For the empty row nothing is selected at all, which leaves the dialog on the folder it
    // opened with.
    if (!selected.isEmpty())
        dialog.selectFile(home.filePath(selected));
    auto *choose = dialog.findChild<QPushButton *>("choose");
    QVERIFY(choose);
    QCOMPARE(choose->text(), "Choose");
    // The button must be enabled in every row, also with nothing selected, because the folder
    // shown is then a valid answer.
    QVERIFY(choose->isEnabled());
    QTest::mouseClick(choose, Qt::LeftButton);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const QDir folder(home.path());
    // Both sides are absolute paths. For "code" the expected one is the home folder followed by
    // /code.
    QCOMPARE(dialog.chosenPath(), chosen.isEmpty() ? folder.absolutePath() : folder.absoluteFilePath(chosen));
}

void ChoosersTest::fileOrFolderDialogSaysWhatItPicks()
{
    QTemporaryDir home;
    FileOrFolderDialog dialog(home.path());
    dialog.open();
    QCOMPARE(dialog.labelText(QFileDialog::FileName), "File or folder:");
    // This child name belongs to Qt's own widget-based file dialog; a native system dialog would
    // have no such child to find.
    QCOMPARE(dialog.findChild<QComboBox *>("fileTypeCombo")->currentText(), "Files and folders");
}

void ChoosersTest::appChooserFiltersAndGivesTheBundleID()
{
    const auto mac = simulatedMac(R"({"apps": [
        {"bundleID": "com.apple.Terminal", "name": "Terminal"},
        {"bundleID": "com.example.Notes", "name": "Notes"},
        {"bundleID": "com.example.Notebook", "name": "Notebook"}]})");
    AppChooser chooser(mac->workspace());
    chooser.open();
    auto *list = chooser.findChild<QListView *>("apps");
    auto *choose = chooser.findChild<QPushButton *>("choose");
    QCOMPARE(list->model()->rowCount(), 3);
    // Nothing is current when the chooser opens, so there is nothing to accept yet.
    QVERIFY(!choose->isEnabled());

    // Lower-case "note" must match both Notes and Notebook, so the filter ignores case.
    QTest::keyClicks(chooser.findChild<QLineEdit *>("filter"), "note");
    QCOMPARE(list->model()->rowCount(), 2);
    // Notebook comes first although the JSON lists it after Notes: the list is ordered by name.
    QCOMPARE(list->model()->index(0, 0).data().toString(), "Notebook");
    list->setCurrentIndex(list->model()->index(1, 0));
    QVERIFY(choose->isEnabled());
    QTest::mouseClick(choose, Qt::LeftButton);

    QCOMPARE(chooser.result(), int(QDialog::Accepted));
    // The row picked is the second of the filtered list, and the answer has to be the bundle ID of
    // the app shown there.
    QCOMPARE(chooser.chosenBundleID(), "com.example.Notes");
}

void ChoosersTest::appChooserTakesTheFirstMatchOnReturn()
{
    const auto mac = simulatedMac(R"({"apps": [
        {"bundleID": "com.apple.Terminal", "name": "Terminal"},
        {"bundleID": "com.example.Notes", "name": "Notes"}]})");
    AppChooser chooser(mac->workspace());
    chooser.show();
    auto *filter = chooser.findChild<QLineEdit *>("filter");
    auto *choose = chooser.findChild<QPushButton *>("choose");

    // No app matches, so the button is disabled and there is nothing to accept.
    QTest::keyClicks(filter, "zzz");
    QVERIFY(!choose->isEnabled());
    filter->clear();
    QTest::keyClicks(filter, "not");
    // No row was clicked: typing alone has to make the first match current, which is what lets
    // Return accept it below.
    QVERIFY(choose->isEnabled());
    QTest::keyClick(filter, Qt::Key_Return);

    QCOMPARE(chooser.result(), int(QDialog::Accepted));
    QCOMPARE(chooser.chosenBundleID(), "com.example.Notes");
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(ChoosersTest)
#include "tst_choosers.moc"
