/*
 * Builds the first-run window: a scrolling page with an introduction, the setup checklist and the
 * everyday steps, above a fixed row of buttons. Each button ends in finishWith, which records that
 * setup was seen, closes the window and only then runs the action from the context. Closing the
 * window in another way is recorded by hideEvent. The capture button follows the accessibility
 * check for as long as the window exists.
 */
#include "windows/WelcomeWindow.h"

#include "app/SetupChecks.h"
#include "model/Store.h"
#include "windows/Look.h"
#include "windows/SetupChecklist.h"
#include "windows/Symbols.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int iconPixels = 64;
constexpr int stepSymbolPixels = 18;

// "Choose **Capture Open Windows** to save them": the starred words in bold, the stars gone.
QString withBoldWords(const QString &text)
{
    // Compiled once and kept. The lazy match ends at the nearest closing stars, so two starred
    // phrases in one line become two bold ones instead of one long one.
    static const QRegularExpression starred(QStringLiteral(R"(\*\*(.+?)\*\*)"));
    // Escaped first: the other way round, the bold tags put in here would be escaped too and
    // appear as text. Escaping leaves the stars alone, so the pattern still matches.
    return text.toHtmlEscaped().replace(starred, QStringLiteral("<b>\\1</b>"));
}

QLabel *heading(const QString &text, const QFont &body)
{
    auto *label = new QLabel(text);
    label->setFont(Look::subtitleFont(body));
    return label;
}

// Returns a widget without a parent; the layout it is added to takes it over. The same goes for
// heading and everydaySteps.
QWidget *header(const QFont &body)
{
    auto *icon = new QLabel;
    icon->setPixmap(programIcon().pixmap(iconPixels, iconPixels));
    auto *title = new QLabel(QStringLiteral("Welcome to Tovali"));
    title->setObjectName(QStringLiteral("welcomeTitle"));
    title->setFont(Look::largeTitleFont(body));
    auto *pitch = new QLabel(QStringLiteral("Name your desktops and bring each one back, with the right apps, projects "
                                            "and windows, whenever you log in."));
    pitch->setWordWrap(true);
    Look::makeSecondary(pitch);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(title);
    texts->addWidget(pitch);
    auto *widget = new QWidget;
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    // The texts take all the width beside the icon, which gives the pitch room to wrap.
    layout->addLayout(texts, 1);
    return widget;
}

QWidget *everydaySteps(const QFont &body, const QColor &color)
{
    // The number symbols have no theme name, so they are always drawn from the shipped files and
    // share the colour of their line.
    const std::pair<Symbol, const char *> steps[] = {
        {Symbol::oneCircle, "Arrange your windows on your desktops the way you like them."},
        {Symbol::twoCircle, "Choose **Capture Open Windows** to save them, then name each desktop."},
        {Symbol::threeCircle, "After a restart, **Restore Layout** puts everything back."},
    };
    auto *widget = new QWidget;
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (const auto &[symbol, text] : steps) {
        auto *number = new QLabel;
        number->setPixmap(symbolIcon(symbol, color).pixmap(stepSymbolPixels, stepSymbolPixels));
        auto *line = new QLabel(withBoldWords(QString::fromUtf8(text)));
        line->setObjectName(QStringLiteral("everydayStep"));
        // Set explicitly because QLabel's own guess could take a line without bold words, like the
        // first, for plain text and show its escaped characters undecoded.
        line->setTextFormat(Qt::RichText);
        line->setWordWrap(true);
        line->setFont(body);
        Look::setTextColor(line, color);
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        // Aligned to the top so that the number stays by the first line when the text wraps.
        row->addWidget(number, 0, Qt::AlignTop);
        row->addWidget(line, 1);
        layout->addLayout(row);
    }
    return widget;
}

} // namespace

// The context is moved into m_context first, so the body reads the member and not the emptied
// parameter. The store and the checks in it are references and have to outlive the window.
WelcomeWindow::WelcomeWindow(WelcomeContext context, QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_capture(new QPushButton(QStringLiteral("Capture Open Windows…")))
    , m_done(new QPushButton(QStringLiteral("Done")))
{
    setObjectName(key);
    setWindowTitle(title);
    setFixedSize(contentSize);

    auto *menuBarNote = new QLabel(m_context.words.appHome);
    menuBarNote->setFont(Look::calloutFont(font()));
    menuBarNote->setWordWrap(true);
    Look::makeSecondary(menuBarNote);

    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(24, 24, 24, 24);
    contentLayout->setSpacing(18);
    contentLayout->addWidget(header(font()));
    contentLayout->addWidget(heading(QStringLiteral("A few things first"), font()));
    contentLayout->addWidget(new SetupChecklist(m_context.checks));
    contentLayout->addWidget(heading(QStringLiteral("Then"), font()));
    contentLayout->addWidget(everydaySteps(font(), Look::secondaryColor(palette())));
    contentLayout->addWidget(menuBarNote);
    // Takes up spare height, so the sections stay together at the top.
    contentLayout->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    // The page follows the width of the view, so its texts wrap; with the horizontal bar off,
    // height is the only direction to scroll.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *editLayout = new QPushButton(QStringLiteral("Edit Layout…"));
    editLayout->setObjectName(QStringLiteral("editLayout"));
    m_capture->setObjectName(QStringLiteral("capture"));
    m_done->setObjectName(QStringLiteral("done"));
    // Marks the button as the default, but outside a QDialog that does not bring it the Return key
    // from elsewhere in the window; keyPressEvent does.
    m_done->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 16, 16, 16);
    buttons->setSpacing(8);
    buttons->addWidget(editLayout);
    buttons->addStretch();
    buttons->addWidget(m_capture);
    buttons->addWidget(m_done);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only the page scrolls. The window's size is fixed, and the divider and buttons below the
    // scroll area stay in view however long the page is.
    layout->addWidget(scroll, 1);
    layout->addWidget(Look::makeDivider());
    layout->addLayout(buttons);

    connect(editLayout, &QPushButton::clicked, this, [this] { finishWith(m_context.onEditLayout); });
    connect(m_capture, &QPushButton::clicked, this, [this] { finishWith(m_context.onCapture); });
    connect(m_done, &QPushButton::clicked, this, [this] { finishWith(m_context.onDone); });
    connect(&m_context.checks, &SetupChecks::accessibilityChanged, this, &WelcomeWindow::followChecks);
    // The signal reports only changes, so the button's first state is set here.
    followChecks();
}

// Receives the keys that the focused child did not handle. Return and Enter then do just what a
// click on Done does.
void WelcomeWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_done->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WelcomeWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, for example on minimising, and does not
    // mean the user has finished. A close by the title bar is not spontaneous and is recorded,
    // although it runs none of the three actions.
    if (!event->spontaneous())
        recordCompletedSetup();
}

// Reads the settings, changes the one flag and writes them back whole, so the other settings keep
// their values. Calling it again stores the same flag.
void WelcomeWindow::recordCompletedSetup()
{
    AppSettings settings = m_context.store.settings();
    settings.completedSetup = true;
    m_context.store.setSettings(settings);
}

// Takes the action by value, so it is a copy that does not depend on the window's context once the
// window has closed.
void WelcomeWindow::finishWith(std::function<void()> action)
{
    // Recorded here too: a window that was never shown has no hiding to record it.
    recordCompletedSetup();
    // Hiding a visible window leads to hideEvent, which records the flag a second time with the
    // same value.
    close();
    // The actions in the context are empty by default, and calling an empty std::function throws.
    if (action)
        action();
}

// Works in both directions: if the permission is withdrawn while the window is open, the button is
// disabled again.
void WelcomeWindow::followChecks()
{
    m_capture->setEnabled(m_context.checks.accessibility());
}
