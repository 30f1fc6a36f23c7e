/*
 * Shows and edits one desktop: its name, its items and the buttons to go to it, capture it or
 * restore it. Name edits and captures are written through m_desktop, new items go through the item
 * model, and the store's desktopsChanged signal brings the page up to date by refresh(). The
 * restorer and the desktop system signal refreshActions(), which touches only the buttons. The
 * choosers pointer in the context must be set, as the constructor dereferences it.
 */
#include "windows/DesktopDetail.h"

#include "desktops/DesktopSystem.h"
#include "matching/Capture.h"
#include "model/Store.h"
#include "platform/Platform.h"
#include "restore/Restorer.h"
#include "windows/AddItemMenu.h"
#include "windows/Choosers.h"
#include "windows/EmptyState.h"
#include "windows/ItemList.h"
#include "windows/ItemListModel.h"
#include "windows/Look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString desktopWord(qint64 number)
{
    return QStringLiteral("Desktop ") + QString::number(number);
}

} // namespace

// Members are initialised in the order the class declares them. The item model is made from
// m_desktop, so m_desktop has to be declared before m_items.
DesktopDetail::DesktopDetail(const EditorContext &context, const QUuid &desktopID, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_desktop(context.store, desktopID)
    , m_items(new ItemListModel(context.platform, m_desktop, this))
    , m_name(new QLineEdit)
    , m_caption(new QLabel)
    , m_go(new QPushButton(QStringLiteral("Go")))
    , m_restore(new QPushButton)
    , m_body(new QStackedWidget)
{
    setObjectName(QStringLiteral("desktopDetail"));

    m_name->setObjectName(QStringLiteral("desktopName"));
    m_name->setFrame(false);
    m_name->setFont(Look::titleFont(font()));
    QPalette namePalette = m_name->palette();
    // With no frame and a clear background the field reads as a heading, yet can be edited in
    // place.
    namePalette.setColor(QPalette::Base, Qt::transparent);
    m_name->setPalette(namePalette);
    m_caption->setObjectName(QStringLiteral("desktopCaption"));
    Look::makeSecondary(m_caption);

    m_go->setObjectName(QStringLiteral("go"));
    auto *capture = new QPushButton(QStringLiteral("Capture"));
    capture->setObjectName(QStringLiteral("capture"));
    capture->setToolTip(QStringLiteral("Replace this desktop's items with the windows currently on it"));
    m_restore->setObjectName(QStringLiteral("restore"));
    m_restore->setDefault(true);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(m_name);
    titles->addWidget(m_caption);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    header->setSpacing(12);
    header->addLayout(titles, 1);
    header->addWidget(m_go);
    header->addWidget(capture);
    header->addWidget(m_restore);

    // Shared by two buttons, one in the empty state and one in the bar below the list, since only
    // one of these pages is visible at a time.
    const auto add = [this](NewItem entry) { addItem(entry); };
    m_empty = new EmptyState(Symbol::squareDashed, QStringLiteral("Nothing on this desktop yet"),
                             QStringLiteral("Add the folders, projects, files, apps or URLs that belong "
                                            "here — or arrange your windows and use Capture."),
                             makeAddItemButton(add));
    m_itemList = new ItemList(*m_items, context.platform, *context.choosers);
    auto *hint = new QLabel(QStringLiteral("Windows are recognised by their folder/document, or by “Title contains”."));
    hint->setObjectName(QStringLiteral("recognitionHint"));
    hint->setFont(Look::captionFont(font()));
    Look::makeSecondary(hint);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(10, 10, 10, 10);
    bar->addWidget(makeAddItemButton(add));
    bar->addStretch();
    bar->addWidget(hint);
    m_list = new QWidget;
    auto *listLayout = new QVBoxLayout(m_list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    listLayout->addWidget(m_itemList, 1);
    listLayout->addWidget(Look::makeDivider());
    listLayout->addLayout(bar);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_list);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(Look::makeDivider());
    layout->addWidget(m_body, 1);

    // The name is kept as typed; the store trims it where it is shown.
    connect(m_name, &QLineEdit::textEdited, this,
            [this](const QString &name) { m_desktop.update([&](DesktopConfig &desktop) { desktop.name = name; }); });
    connect(m_go, &QPushButton::clicked, this, &DesktopDetail::goToDesktop);
    connect(capture, &QPushButton::clicked, this, &DesktopDetail::capture);
    connect(m_restore, &QPushButton::clicked, this, &DesktopDetail::restore);
    connect(&context.store, &Store::desktopsChanged, this, &DesktopDetail::refresh);
    connect(&context.restorer, &Restorer::isRunningChanged, this, &DesktopDetail::refreshActions);
    connect(&context.desktops, &DesktopSystem::activeDesktopChanged, this, &DesktopDetail::refreshActions);
    // Fills in the name, caption, page and button states for the first time; the restore button
    // has no text before this. It has to come last, when all the widgets it sets exist.
    refresh();
}

qint64 DesktopDetail::number() const
{
    // 0 only for a desktop removed under the editor, whose page is about to go.
    return m_desktop.number().value_or(0);
}

void DesktopDetail::refresh()
{
    const DesktopConfig desktop = m_desktop.read();
    const qint64 number = this->number();
    // A refresh can arrive while the user is typing, and setText() would move the cursor to the
    // end, so an equal text is left alone. setText() does not emit textEdited either, so a name
    // coming from the store is not written back to it.
    if (m_name->text() != desktop.name)
        m_name->setText(desktop.name);
    m_name->setPlaceholderText(desktopWord(number));
    m_caption->setText(m_context.desktops.words().desktopCaption.arg(number));
    m_body->setCurrentWidget(desktop.items.isEmpty() ? m_empty : m_list);
    refreshActions();
}

void DesktopDetail::refreshActions()
{
    // The number and the count of desktops can both change while the page is open, so the button
    // is judged anew on each refresh.
    m_go->setEnabled(canGoToDesktop(number(), m_context.desktops.desktopCount()));
    // This asks about the restorer as a whole, so a run that was started elsewhere blocks the
    // button here too.
    const bool running = m_context.restorer.isRunning();
    m_restore->setText(running ? QStringLiteral("Restoring…") : QStringLiteral("Restore"));
    m_restore->setEnabled(!running);
}

void DesktopDetail::addItem(NewItem entry)
{
    // Only files and apps need a dialog. For a URL or a shell command the choice stays empty, and
    // newItem() is called without one.
    std::optional<QString> choice;
    if (entry == NewItem::fileOrFolder)
        choice = m_context.choosers->chooseFileOrFolder(this);
    else if (entry == NewItem::app)
        choice = m_context.choosers->chooseApp(this);
    const auto item = newItem(entry, choice, m_context.platform.folders().home());
    // Without an item the list stays as it was.
    if (!item)
        return;
    // The id is marked as expanded before the row exists, so that the new item is already open for
    // editing when append() makes its row appear.
    m_itemList->expand(item->id);
    m_items->append(*item);
}

void DesktopDetail::goToDesktop()
{
    // Started, not awaited: the editor stays responsive while the switch settles.
    QCoro::Task<bool> switching = m_context.desktops.switchToDesktop(number());
    // The result is not looked at. A switch that succeeds shows through activeDesktopChanged,
    // which refreshes the buttons.
    Q_UNUSED(switching);
}

void DesktopDetail::capture()
{
    // All desktops are captured at once, one list of items for each, in the order of their
    // numbers.
    const QList<QList<LaunchItem>> captured = captureWindows(m_context.platform, m_context.desktops);
    const qint64 number = this->number();
    // Numbers count from 1 and the lists from 0, so desktop 2 takes captured[1]. A desktop that is
    // gone has number 0, and one beyond the captured lists has no windows to take; in both cases
    // the items are kept.
    if (number < 1 || number > captured.size())
        return;
    // The old items are replaced, not added to, so capturing a desktop without windows empties its
    // list.
    m_desktop.update([&](DesktopConfig &desktop) { desktop.items = captured[number - 1]; });
}

void DesktopDetail::restore()
{
    // The callback may be unset, and calling an empty std::function would throw. The button's text
    // is not changed here; it follows the restorer's isRunningChanged signal.
    if (m_context.restoreDesktop)
        m_context.restoreDesktop(number());
}
