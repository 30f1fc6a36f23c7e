// The names over Mission Control: what a poll reads from the Dock's tree, when labels come
// and go on a simulated Mac, and panels that are reused.
#include "desktops/mac/MissionControlThumbnails.h"
#include "panels/LabelLayout.h"
#include "panels/LabelPanel.h"
#include "panels/MissionControlOverlay.h"
#include "support/SimWorld.h"

#include <QTest>

namespace {

// A thumbnail in a hand-made Dock tree; no frame stands for unreadable position and size.
struct Thumbnail {
    QString title;
    std::optional<QRectF> frame;
};
using BarThumbnails = QList<Thumbnail>;
using Label = MissionControlOverlay::Label;

// The Dock as an accessibility tree built by hand: Mission Control with one bar per
// display, holding the given thumbnails. Displays without thumbnails have a bar without a
// list.
class DockTree : public Accessibility {
public:
    // Builds the whole tree at once; nothing is added later. Children keep the order in which they
    // are added, so the thumbnails are read in the order of the test's lists.
    DockTree(const QList<BarThumbnails> &displays, bool missionControlOpen)
    {
        // The first node gets handle 1, which applicationElement() returns whatever process is
        // asked for. The Dock must therefore stay the first node added.
        const quint64 dock = add(0, {});
        add(dock, {}); // the Dock's own items come first
        // A closed Mission Control is a Dock without the "mc" node, even if thumbnails were passed
        // in.
        if (!missionControlOpen)
            return;
        const quint64 missionControl = add(dock, "mc");
        for (const BarThumbnails &display : displays) {
            const quint64 displayNode = add(missionControl, "mc.display");
            const quint64 bar = add(displayNode, "mc.spaces");
            add(displayNode, "mc.windows");
            // The bar node is already there but stays without children, so a reader has to cope
            // with a missing list.
            if (display.isEmpty())
                continue;
            // The list's height of 144 matters to the row of dockTrees_data() whose thumbnail lies
            // above the list.
            const quint64 list = add(bar, "mc.spaces.list", {}, QRectF(0, 0, 1440, 144));
            add(bar, "mc.spaces.add");
            for (const Thumbnail &thumbnail : display)
                add(list, {}, thumbnail.title, thumbnail.frame);
        }
    }

    bool isProcessTrusted() override { return true; }
    void promptForTrust() override {}
    AXElement applicationElement(qint32) override { return AXElement(1); }
    AXElement systemWideElement() override { return {}; }
    void setMessagingTimeout(AXElement, double) override {}
    // Answers from the stored nodes. An unknown handle yields a default node, which has no
    // children and no value for the other attributes.
    AXResult copyAttribute(AXElement element, const QString &attribute) override
    {
        const Node &node = m_nodes.value(element.handle());
        // Children are answered with success even when there are none, unlike the other
        // attributes, which report noValue when absent.
        if (attribute == AX::children) {
            QList<AXElement> children;
            for (quint64 child : node.children)
                children.append(AXElement(child));
            return {AXCode::success, children};
        }
        if (attribute == AX::identifier && !node.identifier.isEmpty())
            return {AXCode::success, node.identifier};
        // isNull() rather than isEmpty(): a node added without a title has none to read, while an
        // empty title that was given would still be answered.
        if (attribute == AX::title && !node.title.isNull())
            return {AXCode::success, node.title};
        // Position and size come from one optional frame, so either both can be read or neither.
        if (attribute == AX::position && node.frame)
            return {AXCode::success, node.frame->topLeft()};
        if (attribute == AX::size && node.frame)
            return {AXCode::success, node.frame->size()};
        return {AXCode::noValue, {}};
    }
    // The tree is for reading: setting attributes and performing actions fail.
    int setAttribute(AXElement, const QString &, const AXValue &) override { return AXCode::failure; }
    int performAction(AXElement, const QString &) override { return AXCode::failure; }
    AXResult elementAtPosition(AXElement, float, float) override { return {}; }
    AXWindowIDResult windowID(AXElement) override { return {}; }
    AXElement elementFromRemoteToken(const QByteArray &) override { return {}; }

private:
    struct Node {
        QString identifier;
        QString title;
        std::optional<QRectF> frame;
        QList<quint64> children;
    };
    // A new node below parent (0: none); its handle.
    quint64 add(quint64 parent, const QString &identifier, const QString &title = {},
                const std::optional<QRectF> &frame = {})
    {
        // Handles count up from 1, which leaves 0 free to mean "no parent". They stay unique
        // because nodes are never removed.
        const quint64 handle = quint64(m_nodes.size()) + 1;
        m_nodes.insert(handle, Node{identifier, title, frame, {}});
        // The parent must have been added before, as operator[] would otherwise create an empty
        // node for its handle.
        if (parent)
            m_nodes[parent].children.append(handle);
        return handle;
    }
    QHash<quint64, Node> m_nodes;
};

// A simulated Mac whose Dock answers from a DockTree.
class DockTreePlatform : public ForwardingPlatform {
public:
    // Keeps a reference to the tree, so the tree must outlive this platform.
    DockTreePlatform(SimulatedMac &mac, DockTree &tree) : ForwardingPlatform(mac), m_tree(tree) {}

    Accessibility &accessibility() override { return m_tree; }

private:
    DockTree &m_tree;
};

// Puts the number in the name, so the names on the panels show which number each desktop was taken
// to have.
QString nameFor(qint64 number)
{
    return QStringLiteral("Name %1").arg(number);
}

// The names on the visible panels, in order.
QStringList shownNames(const MissionControlOverlay &overlay)
{
    QStringList names;
    for (const auto &panel : overlay.panels())
        if (panel->isVisible())
            names.append(panel->view().name);
    return names;
}

const QString missionControlApp = QStringLiteral("/System/Applications/Mission Control.app");

} // namespace

class MissionControlOverlayTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the thumbnails on each display, whether Mission Control is open, and the
    // labels expected with their rectangles. A label's name carries the number worked out for its
    // desktop.
    void dockTrees_data()
    {
        QTest::addColumn<QList<BarThumbnails>>("displays");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QList<Label>>("labels");
        const auto thumb = [](qreal x) { return QRectF(x, 24, 160, 96); };
        QTest::newRow("closed") << QList<BarThumbnails>{{{"Desktop 1", thumb(0)}}} << false << QList<Label>();
        // "Mail" is not a desktop's title, so it gets no label and does not use up a number.
        QTest::newRow("numbers follow the titles")
            << QList<BarThumbnails>{{{"Desktop 1", thumb(0)}, {"Mail", thumb(200)}, {"Desktop 2", thumb(400)}}} << true
            << QList<Label>{{"Name 1", thumb(0)}, {"Name 2", thumb(400)}};
        // "Desktop Extra" starts at 1. "Desktop 5" sets the count to 5, "Desktop 5b" has no valid
        // number and becomes 6, and "Desktop +7" gets 7. The bare "Desktop" is not taken for a
        // desktop at all.
        QTest::newRow("titles without a number count on")
            << QList<BarThumbnails>{{{"Desktop Extra", thumb(0)}, {"Desktop 5", thumb(200)}, {"Desktop 5b", thumb(400)},
                               {"Desktop +7", thumb(600)}, {"Desktop", thumb(800)}}}
            << true
            << QList<Label>{{"Name 1", thumb(0)}, {"Name 5", thumb(200)}, {"Name 6", thumb(400)},
                            {"Name 7", thumb(600)}};
        // "Desktop 2" is passed over before counting, so "Desktop x" follows "Desktop 1" and
        // becomes 2.
        QTest::newRow("unreadable frames get no label and no number")
            << QList<BarThumbnails>{{{"Desktop 1", thumb(0)}, {"Desktop 2", std::nullopt}, {"Desktop x", thumb(400)}}}
            << true << QList<Label>{{"Name 1", thumb(0)}, {"Name 2", thumb(400)}};
        // The display without a list adds nothing, and the third display starts again at 1. The
        // labels still form one list across the displays.
        QTest::newRow("each display counts from its own first desktop")
            << QList<BarThumbnails>{{{"Desktop 1", thumb(0)}, {"Desktop 2", thumb(200)}},
                              {},
                              {{"Desktop 1", QRectF(1500, 24, 160, 96)}}}
            << true
            << QList<Label>{{"Name 1", thumb(0)}, {"Name 2", thumb(200)}, {"Name 1", QRectF(1500, 24, 160, 96)}};
        // The first thumbnail lies above the list, which starts at 0, so its y becomes -130 + 144
        // = 14. The second, at 10, is already inside and stays.
        QTest::newRow("collapsed names above their list move down by its height")
            << QList<BarThumbnails>{{{"Desktop 1", QRectF(100, -130, 100, 28)}, {"Desktop 2", QRectF(220, 10, 100, 28)}}}
            << true << QList<Label>{{"Name 1", QRectF(100, 14, 100, 28)}, {"Name 2", QRectF(220, 10, 100, 28)}};
    }
    void dockTrees()
    {
        QFETCH(QList<BarThumbnails>, displays);
        QFETCH(bool, open);
        QFETCH(QList<Label>, labels);
        // The tree and the Mac are declared before the platform that refers to them, and the
        // platform before the thumbnails and the overlay, so each is destroyed after its users.
        DockTree tree(displays, open);
        auto mac = simulatedMac("{}");
        DockTreePlatform platform(*mac, tree);
        MissionControlThumbnails thumbnails(platform);
        MissionControlOverlay overlay(platform.clock(), thumbnails, nameFor, [] { return true; });
        // One poll made by hand; start() is not called, so the result does not depend on the
        // clock.
        overlay.tick();
        QCOMPARE(overlay.isShowing(), open);
        QStringList names;
        QList<QRectF> rects;
        for (const Label &label : labels) {
            names.append(label.name);
            rects.append(label.rect);
        }
        QCOMPARE(shownNames(overlay), names);
        // Each panel is centred where the layout of its thumbnail's rectangle puts it.
        for (qsizetype i = 0; i < labels.size(); ++i) {
            // The layout is computed from the rectangles of every display together, with i
            // counting across displays.
            const LabelLayout layout = labelLayout(i, rects);
            // The overlay is new and has polled once, so it has no spare panels and panel i
            // belongs to label i.
            const QRect frame = overlay.panels()[size_t(i)]->geometry();
            // A panel sits on whole pixels while the layout's centre may not, so a difference of
            // up to 1 is accepted.
            QVERIFY(std::abs(frame.x() + frame.width() / 2.0 - layout.centerX) <= 1);
            QVERIFY(std::abs(frame.y() + frame.height() / 2.0 - layout.centerY) <= 1);
        }
    }

    void labelsFollowMissionControlOnASimulatedMac()
    {
        auto mac = simulatedMac(R"({"displays": [{"spaces": [{"id": 1}, {"id": 2}, {"id": 3}]}]})");
        bool enabled = true;
        MissionControlThumbnails thumbnails(*mac);
        // enabled is captured by reference, so changing it below takes effect at a later poll
        // without telling the overlay.
        MissionControlOverlay overlay(mac->clock(), thumbnails, nameFor, [&] { return enabled; });
        overlay.start();
        const auto visible = [&] { return shownNames(overlay); };

        mac->workspace().openApplication(missionControlApp, {});
        // 400 ms for Mission Control to open, then one poll interval so that a poll falls after
        // it.
        runFor(*mac, 400 + MissionControlOverlay::pollMs);
        QCOMPARE(visible(), (QStringList{"Name 1", "Name 2", "Name 3"}));
        // Turning names off takes them away at the next poll.
        enabled = false;
        runFor(*mac, MissionControlOverlay::pollMs);
        QVERIFY(visible().isEmpty());
        enabled = true;
        // Mission Control stayed open meanwhile, so the labels come back without it being opened
        // again.
        runFor(*mac, MissionControlOverlay::pollMs);
        QCOMPARE(visible().size(), 3);

        // Escape closes Mission Control 0.3 s later; the labels go at the next poll.
        mac->windowServer().postKeyEvent(53, true, 0);
        runFor(*mac, 300 + MissionControlOverlay::pollMs);
        QVERIFY(visible().isEmpty());
        QVERIFY(!overlay.isShowing());
        // Closing hides the three panels but keeps them for the next time.
        QCOMPARE(overlay.panels().size(), size_t(3));
    }

    void nothingWithoutAccessibility()
    {
        auto mac = simulatedMac(R"({"accessibilityTrusted": false})");
        MissionControlThumbnails thumbnails(*mac);
        MissionControlOverlay overlay(mac->clock(), thumbnails, nameFor, [] { return true; });
        mac->workspace().openApplication(missionControlApp, {});
        // Mission Control gets time to open before the poll, so that the missing permission is
        // what keeps the labels away.
        runFor(*mac, 1000);
        overlay.tick();
        QVERIFY(!overlay.isShowing());
        // Not even hidden panels may have been made.
        QVERIFY(overlay.panels().empty());
    }

    // Hands labels straight to show() and hide(), without polling, so neither Mission Control nor
    // the clock plays a part.
    void panelsAreReusedAndNeverShrink()
    {
        auto mac = simulatedMac("{}");
        MissionControlThumbnails thumbnails(*mac);
        MissionControlOverlay overlay(mac->clock(), thumbnails, nameFor, [] { return true; });
        const auto labels = [](int count) {
            QList<Label> list;
            for (int i = 0; i < count; ++i)
                list.append({nameFor(i + 1), QRectF(i * 200, 24, 160, 96)});
            return list;
        };
        const auto shown = [&] {
            return std::count_if(overlay.panels().begin(), overlay.panels().end(),
                                 [](const auto &panel) { return panel->isVisible(); });
        };
        overlay.show(labels(7));
        // Remembered to prove later that the same panel object is reused, not replaced by an equal
        // one.
        const LabelPanel *first = overlay.panels().front().get();
        // Five of the seven panels are used; the other two are hidden and kept.
        overlay.show(labels(5));
        QCOMPARE(overlay.panels().size(), size_t(7));
        QCOMPARE(shown(), 5);
        // The seven existing panels are all used again and just two are added.
        overlay.show(labels(9));
        QCOMPARE(overlay.panels().size(), size_t(9));
        QCOMPARE(shown(), 9);
        QCOMPARE(overlay.panels().front().get(), first);
        overlay.hide();
        QCOMPARE(shown(), 0);
        // Hiding leaves the panels in place, so the count stays at the largest number of labels
        // shown so far.
        QCOMPARE(overlay.panels().size(), size_t(9));
    }
};

QTEST_MAIN(MissionControlOverlayTest)
#include "tst_missioncontroloverlay.moc"
