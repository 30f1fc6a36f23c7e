/*
 * Checks how raw X11 property bytes, atoms and numbers become texts, space ids, window kinds,
 * frame bounds and titles, using hand-built input so that no X server is needed. Qt Test pairs a
 * slot with the one of the same name ending in _data: that one fills a table, and the test then
 * runs once per row, fetching its columns by name and type. The window type rows share one set of
 * made-up atoms between the table and the call under test. No state passes from one test to the
 * next.
 */
#include "desktops/x11/EwmhValues.h"

#include <QTest>

// Reading the window manager's and the clients' properties into values, without a server.
class EwmhValuesTest : public QObject {
    Q_OBJECT

private slots:
    void textsAreSplitAtEachNul_data();
    void textsAreSplitAtEachNul();
    void layoutNamesNeverShortenTheList_data();
    void layoutNamesNeverShortenTheList();
    void windowSpaces_data();
    void windowSpaces();
    void spaceIDsOfTwoScreensNeverMeet();
    void appWindowsByType_data();
    void appWindowsByType();
    void boundsTakeTheFrameIn();
    void titlesAndClasses();
    void numberListsOfAnyLength();
};

void EwmhValuesTest::textsAreSplitAtEachNul_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("nothing") << QByteArray() << QStringList();
    // The length is given because QByteArray would otherwise stop at the first nul: 4 + 1 + 4 + 1
    // = 10 bytes.
    QTest::newRow("each ended") << QByteArray("Mail\0Code\0", 10) << QStringList{"Mail", "Code"};
    QTest::newRow("last without its nul") << QByteArray("Mail\0Code", 9) << QStringList{"Mail", "Code"};
    QTest::newRow("an empty name keeps its place") << QByteArray("Mail\0\0Web\0", 10) << QStringList{"Mail", "", "Web"};
    QTest::newRow("utf-8") << QByteArray("Caf\xc3\xa9\0", 6) << QStringList{u"Café"_qs};
}

// The row without its last nul is only read, since writing it back would add a byte that the input
// lacks.
void EwmhValuesTest::textsAreSplitAtEachNul()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, texts);
    QCOMPARE(Ewmh::texts(data), texts);
    // Written back as every EWMH reader expects: each text ended by a nul.
    if (data.isEmpty() || data.endsWith('\0'))
        QCOMPARE(Ewmh::nulTerminated(texts), data);
}

void EwmhValuesTest::layoutNamesNeverShortenTheList_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QStringList>("merged");
    QTest::newRow("names beyond the layout's stay")
        << QStringList{"a", "b", "c", "d"} << QStringList{"Mail", "Code"} << QStringList{"Mail", "Code", "c", "d"};
    QTest::newRow("more layout names than written")
        << QStringList{"a"} << QStringList{"Mail", "Code", "Web"} << QStringList{"Mail", "Code", "Web"};
    QTest::newRow("none written yet") << QStringList{} << QStringList{"Mail"} << QStringList{"Mail"};
    QTest::newRow("no layout names") << QStringList{"a", "b"} << QStringList{} << QStringList{"a", "b"};
    // An empty layout name yields to the existing name at its place, so "Mail" stays while "Code"
    // replaces "b". The third place has no existing name to keep and stays empty, but still counts
    // towards the length.
    QTest::newRow("unnamed layout desktops keep theirs")
        << QStringList{"Mail", "b"} << QStringList{"", "Code", ""} << QStringList{"Mail", "Code", ""};
}

void EwmhValuesTest::layoutNamesNeverShortenTheList()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, layout);
    QFETCH(QStringList, merged);
    QCOMPARE(Ewmh::mergedDesktopNames(existing, layout), merged);
}

void EwmhValuesTest::windowSpaces_data()
{
    QTest::addColumn<quint32>("desktop");
    QTest::addColumn<QList<quint64>>("spaces");
    QTest::newRow("first desktop") << quint32(0) << QList<quint64>{1};
    QTest::newRow("last desktop") << quint32(2) << QList<quint64>{3};
    // The EWMH marker for a sticky window is not a desktop index, so it expands to the spaces of
    // all three desktops.
    QTest::newRow("all desktops") << Ewmh::allDesktops << QList<quint64>{1, 2, 3};
    QTest::newRow("beyond the desktops") << quint32(3) << QList<quint64>{};
}

void EwmhValuesTest::windowSpaces()
{
    QFETCH(quint32, desktop);
    QFETCH(QList<quint64>, spaces);
    QCOMPARE(Ewmh::windowSpaces(0, desktop, 3), spaces);
}

void EwmhValuesTest::spaceIDsOfTwoScreensNeverMeet()
{
    // Space ids start at 1, which leaves 0 free to mean no space, as the last check here relies
    // on.
    QCOMPARE(Ewmh::spaceID(0, 0), 1u);
    // The highest index a desktop could have is one below the all-desktops marker, so screen 1
    // must start above even that id.
    QVERIFY(Ewmh::spaceID(1, 0) > Ewmh::spaceID(0, Ewmh::allDesktops - 1));
    QCOMPARE(Ewmh::desktopOfSpace(Ewmh::spaceID(1, 4), 1), 4u);
    // Asking with the wrong screen gives no value rather than a wrong desktop index.
    QCOMPARE(Ewmh::desktopOfSpace(Ewmh::spaceID(1, 4), 0), std::nullopt);
    QCOMPARE(Ewmh::desktopOfSpace(0, 0), std::nullopt);
}

namespace {

// A server would assign these numbers; here they need only differ from one another and from 0.
// kdeOverride is left out of typeAtoms(), which makes it the unknown type.
enum : xcb_atom_t { normal = 101, dock = 102, dialog = 103, utility = 104, kdeOverride = 900 };

xcb_ewmh_connection_t typeAtoms()
{
    // Zeroing leaves the atoms not set below at 0, so none of them can match a type used in the
    // rows.
    xcb_ewmh_connection_t atoms{};
    atoms._NET_WM_WINDOW_TYPE_NORMAL = normal;
    atoms._NET_WM_WINDOW_TYPE_DOCK = dock;
    atoms._NET_WM_WINDOW_TYPE_DIALOG = dialog;
    atoms._NET_WM_WINDOW_TYPE_UTILITY = utility;
    return atoms;
}

PropertyValue text(const QByteArray &data, xcb_atom_t type = XCB_ATOM_STRING)
{
    return {type, 8, data, true};
}

} // namespace

void EwmhValuesTest::appWindowsByType_data()
{
    QTest::addColumn<QList<xcb_atom_t>>("types");
    QTest::addColumn<bool>("transient");
    QTest::addColumn<bool>("isApp");
    QTest::newRow("no type") << QList<xcb_atom_t>{} << false << true;
    // Being transient counts only when the window states no type; a stated normal type outweighs
    // it in the last row.
    QTest::newRow("no type, transient: a dialog") << QList<xcb_atom_t>{} << true << false;
    QTest::newRow("normal") << QList<xcb_atom_t>{normal} << false << true;
    QTest::newRow("dock") << QList<xcb_atom_t>{dock} << false << false;
    QTest::newRow("utility") << QList<xcb_atom_t>{utility} << false << false;
    QTest::newRow("an unknown type before normal") << QList<xcb_atom_t>{kdeOverride, normal} << false << true;
    QTest::newRow("the first known type decides") << QList<xcb_atom_t>{dialog, normal} << false << false;
    QTest::newRow("normal even when transient") << QList<xcb_atom_t>{normal} << true << true;
}

void EwmhValuesTest::appWindowsByType()
{
    QFETCH(QList<xcb_atom_t>, types);
    QFETCH(bool, transient);
    QFETCH(bool, isApp);
    QCOMPARE(Ewmh::isAppWindow(types, transient, typeAtoms()), isApp);
}

// The frame grows the client area outwards: x is 100 - 2 = 98, y is 120 - 20 = 100, width is 640 +
// 2 + 3 = 645 and height is 480 + 20 + 4 = 504. Without extents the client area comes back
// unchanged.
void EwmhValuesTest::boundsTakeTheFrameIn()
{
    // left, right, top, bottom
    QCOMPARE(Ewmh::frameBounds({100, 120}, {640, 480}, {2, 3, 20, 4}), QRectF(98, 100, 645, 504));
    QCOMPARE(Ewmh::frameBounds({100, 120}, {640, 480}, {}), QRectF(100, 120, 640, 480));
}

void EwmhValuesTest::titlesAndClasses()
{
    const Ewmh::WindowClass names = Ewmh::windowClass(text(QByteArray("xterm\0XTerm\0", 12)));
    QCOMPARE(names.instance, "xterm");
    QCOMPARE(names.className, "XTerm");
    QCOMPARE(Ewmh::windowClass(text({})).className, QString());

    const PropertyValue none;
    QCOMPARE(Ewmh::windowTitle(text("Caf\xc3\xa9", 300), text("old")), u"Café"_qs);
    // The default STRING type means Latin-1, where the single byte e9 is é; read as UTF-8 it would
    // be invalid.
    QCOMPARE(Ewmh::windowTitle(none, text("Caf\xe9")), u"Café"_qs);
    QCOMPARE(Ewmh::windowTitle(none, none), QString());
}

void EwmhValuesTest::numberListsOfAnyLength()
{
    PropertyValue empty;
    empty.format = 32;
    QCOMPARE(Ewmh::items(empty), QList<quint32>());
    // No value, rather than 0, keeps a missing number apart from a real zero such as the first
    // desktop.
    QCOMPARE(Ewmh::cardinal(empty), std::nullopt);

    PropertyValue two = empty;
    const quint32 values[] = {7, 9};
    // Format 32 items lie in the machine's own byte order, so the array's 8 bytes are copied as
    // they are and read back as two numbers.
    two.data = QByteArray(reinterpret_cast<const char *>(values), sizeof values);
    QCOMPARE(Ewmh::items(two), (QList<quint32>{7, 9}));
}

// No application object is created, so the tests run without a display or an event loop.
QTEST_APPLESS_MAIN(EwmhValuesTest)
#include "tst_ewmhvalues.moc"
