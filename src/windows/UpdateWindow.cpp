/*
 * Presents the updater's state as one window whose texts, bar and buttons are all derived from the
 * current step. A click goes straight to the updater and changes nothing here; the updater's
 * stateChanged signal comes back to follow, which hides the window when idle and otherwise has
 * render set up the widgets before the window is shown. Closing the window counts as a dismissal.
 * The updater is held by reference and has to outlive the window.
 */
#include "windows/UpdateWindow.h"

#include "update/SoftwareUpdater.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

using Step = UpdateState::Step;

namespace {

// The version is empty when the state carries no release, so the steps that name it (downloading,
// installed, savedElsewhere) need one to read properly. Idle gives an empty heading, which is not
// seen because follow hides the window then.
QString heading(const UpdateState &state)
{
    const QString version = state.release ? state.release->version : QString();
    switch (state.step) {
    case Step::checking:
        return QStringLiteral("Checking for updates…");
    case Step::upToDate:
        return QStringLiteral("Tovali is up to date");
    case Step::checkFailed:
        return QStringLiteral("Couldn't check for updates");
    case Step::failed:
        return QStringLiteral("Update failed");
    case Step::available:
        return QStringLiteral("A new version of Tovali is available");
    case Step::downloading:
        return QStringLiteral("Downloading Tovali %1…").arg(version);
    case Step::installed:
        return QStringLiteral("Tovali %1 is installed").arg(version);
    case Step::savedElsewhere:
        return QStringLiteral("Tovali %1 was downloaded but not installed").arg(version);
    case Step::idle:
        break;
    }
    return {};
}

// The state's message has two roles: for the failed steps it is the whole text, for savedElsewhere
// it is the place the update was saved to. Steps without a text return an empty string, on which
// render hides the label. The available step must carry a release, since it is read here without a
// check.
QString message(const UpdateState &state, const QString &runningVersion)
{
    switch (state.step) {
    case Step::upToDate:
        return QStringLiteral("Version %1 is the newest version available.").arg(runningVersion);
    case Step::checkFailed:
    case Step::failed:
        return state.message;
    case Step::available:
        return QStringLiteral("Tovali %1 (build %2) is available; you have %3.")
            .arg(state.release->version)
            .arg(state.release->build)
            .arg(runningVersion);
    case Step::installed:
        return QStringLiteral("Relaunch Tovali to start using it.");
    case Step::savedElsewhere:
        return QStringLiteral("Tovali cannot replace its own program file here. The verified update "
                              "was saved to %1.")
            .arg(state.message);
    default:
        break;
    }
    return {};
}

// "1.2 MB of 3.4 MB (512 KB/s)"
QString progressText(const UpdateState &state)
{
    const QLocale locale;
    QString text = QStringLiteral("%1 of %2").arg(locale.formattedDataSize(state.received),
                                                  locale.formattedDataSize(state.total));
    // With no speed measured yet the bracketed part is left out, rather than showing a rate of
    // zero.
    if (state.bytesPerSecond > 0)
        text += QStringLiteral(" (%1/s)").arg(locale.formattedDataSize(qint64(state.bytesPerSecond)));
    return text;
}

} // namespace

// The widgets are created without a parent and pass to the window when its layout takes them. The
// window starts hidden and unfilled: the first stateChanged signal after the connection below
// fills it through follow.
UpdateWindow::UpdateWindow(SoftwareUpdater &updater)
    : m_updater(updater)
    , m_heading(new QLabel)
    , m_message(new QLabel)
    , m_notes(new QPlainTextEdit)
    , m_progress(new QProgressBar)
    , m_progressText(new QLabel)
{
    setWindowTitle(QStringLiteral("Software Update"));
    setObjectName(QStringLiteral("updateWindow"));
    m_heading->setObjectName(QStringLiteral("heading"));
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setWordWrap(true);
    // By default QLabel guesses whether a text is markup. The message can contain text from the
    // state, such as an error, which has to appear literally.
    m_message->setTextFormat(Qt::PlainText);
    // Lets the user copy an error or the path of a saved update.
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Release notes are shown as text, never as markup.
    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setReadOnly(true);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setTextVisible(false);
    m_progressText->setObjectName(QStringLiteral("progressText"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_heading);
    layout->addWidget(m_message);
    layout->addWidget(m_notes);
    layout->addWidget(m_progress);
    layout->addWidget(m_progressText);
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    m_skip = addButton(QStringLiteral("Skip This Version"), QStringLiteral("skip"));
    buttons->addWidget(m_skip);
    buttons->addStretch();
    // The members are assigned inside the list. A braced list is evaluated from left to right, and
    // the same order places the buttons on the row; render later shows only those that fit the
    // step.
    for (QPushButton *button :
         {m_remindLater = addButton(QStringLiteral("Remind Me Later"), QStringLiteral("remindLater")),
          m_install = addButton(QStringLiteral("Install Update"), QStringLiteral("install")),
          m_cancel = addButton(QStringLiteral("Cancel"), QStringLiteral("cancel")),
          m_later = addButton(QStringLiteral("Later"), QStringLiteral("later")),
          m_relaunch = addButton(QStringLiteral("Relaunch"), QStringLiteral("relaunch")),
          m_ok = addButton(QStringLiteral("OK"), QStringLiteral("ok"))})
        buttons->addWidget(button);
    // This window is not a QDialog, so the default flag alone does not bring Return to the button
    // from elsewhere in the window; keyPressEvent does that.
    m_ok->setDefault(true);

    // Later and OK make the same request, dismiss, which closing the window makes too.
    connect(m_skip, &QPushButton::clicked, &updater, &SoftwareUpdater::skipThisVersion);
    connect(m_remindLater, &QPushButton::clicked, &updater, &SoftwareUpdater::remindLater);
    connect(m_install, &QPushButton::clicked, &updater, &SoftwareUpdater::installUpdate);
    connect(m_cancel, &QPushButton::clicked, &updater, &SoftwareUpdater::cancelDownload);
    connect(m_later, &QPushButton::clicked, &updater, &SoftwareUpdater::dismiss);
    connect(m_relaunch, &QPushButton::clicked, &updater, &SoftwareUpdater::relaunch);
    connect(m_ok, &QPushButton::clicked, &updater, &SoftwareUpdater::dismiss);
    connect(&updater, &SoftwareUpdater::stateChanged, this, &UpdateWindow::follow);
    resize(480, 160);
}

// Runs on each state change, so also while a download reports progress. Those calls only redraw a
// visible window; they neither raise it nor take the focus.
void UpdateWindow::follow()
{
    const UpdateState &state = m_updater.state();
    if (state.step == Step::idle) {
        hide();
        return;
    }
    // Filled before it is shown, because setVisible measures the layout to place the window and
    // needs the texts and visible buttons of this step.
    render(state, m_updater.runningVersion());
    // A check the user asked for brings the window to the front, over the window it was
    // asked from.
    if (!isVisible() || state.step == Step::checking) {
        // show comes through setVisible below, which places the window only if it was hidden. One
        // that is already open keeps its position and just comes to the front.
        show();
        raise();
        activateWindow();
    }
}

void UpdateWindow::setVisible(bool visible)
{
    // Left to the window system, it may open where the pointer is: by a panel at the bottom
    // edge, cut off. It opens over the window it was asked from, else in the middle of the
    // screen, and always whole inside the screen's free area.
    if (visible && !isVisible()) {
        // Read before this window is shown, as it may become the active one itself afterwards.
        const QWidget *active = QApplication::activeWindow();
        // screenAt gives null when the pointer is on no screen; the primary screen then stands in.
        // With no screen at all the window is left unplaced.
        const QScreen *screen = active ? active->screen() : QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            // The window takes its final size from its layout only when laid out.
            layout()->activate();
            const QRect free = screen->availableGeometry();
            // Centred on the active window, or on the free area without one: 480 by 160 in an area
            // of 1920 by 1040 at the origin goes to 720, 440.
            QRect frame = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                              active ? active->frameGeometry() : free);
            // With a free area from 0 to 1919 and a width of 480, left may be at most 1439, so a
            // wanted 1700 becomes 1439. A window 2000 wide would give an upper limit of -81; the
            // inner max raises it to 0, because std::clamp needs its limits in order, and the left
            // edge stays in view.
            frame.moveLeft(std::clamp(frame.left(), free.left(), std::max(free.left(), free.right() - frame.width())));
            frame.moveTop(std::clamp(frame.top(), free.top(), std::max(free.top(), free.bottom() - frame.height())));
            setGeometry(frame);
        }
    }
    // Last, so that the window appears already in place. Hiding, and showing a window that is
    // already visible, come straight here.
    QWidget::setVisible(visible);
}

// Only OK is pressed this way. While an update is on offer or waits for a relaunch OK is hidden,
// and the key goes on to the base class.
void UpdateWindow::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter press the default button, as in a dialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_ok->isVisible())
        m_ok->click();
    else
        QWidget::keyPressEvent(event);
}

// The button has no parent until the caller adds it to a layout of the window.
QPushButton *UpdateWindow::addButton(const QString &text, const QString &name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    return button;
}

// Sets the visibility of each step-dependent widget on every call, so nothing carries over from
// the step before. A new step has to be considered in each of these conditions.
void UpdateWindow::render(const UpdateState &state, const QString &runningVersion)
{
    const Step step = state.step;
    m_heading->setText(heading(state));
    m_message->setText(message(state, runningVersion));
    m_message->setVisible(!m_message->text().isEmpty());
    // The step is tested first, so the release is read only in the step that is sure to have one.
    m_notes->setVisible(step == Step::available && !state.release->notes.isEmpty());
    if (step == Step::available)
        m_notes->setPlainText(state.release->notes);
    m_progress->setVisible(step == Step::checking || step == Step::downloading);
    m_progressText->setVisible(step == Step::downloading);
    if (step == Step::checking) {
        // A range of 0 to 0 makes Qt show a busy bar without an end. The download branch therefore
        // has to set a real range again.
        m_progress->setRange(0, 0);
    } else if (step == Step::downloading) {
        // Per mille, so that sizes past the range of int fit.
        m_progress->setRange(0, 1000);
        // Multiplied before dividing, as integer division would otherwise give 0 until the end:
        // 1,500,000 of 6,000,000 gives 250. An unknown total of 0 leaves the bar empty instead of
        // dividing by zero.
        m_progress->setValue(state.total > 0 ? int(state.received * 1000 / state.total) : 0);
        m_progressText->setText(progressText(state));
    }
    m_skip->setVisible(step == Step::available);
    m_remindLater->setVisible(step == Step::available);
    m_install->setVisible(step == Step::available);
    m_cancel->setVisible(step == Step::downloading);
    m_later->setVisible(step == Step::installed);
    m_relaunch->setVisible(step == Step::installed);
    // The steps that end with nothing left to choose. Checking shows no button at all.
    m_ok->setVisible(step == Step::upToDate || step == Step::checkFailed || step == Step::failed
                     || step == Step::savedElsewhere);
}

// Reached by closing the window, not by the hide in follow, which sends no close event; so an
// updater that goes idle on dismiss is not asked a second time.
void UpdateWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    m_updater.dismiss();
}
