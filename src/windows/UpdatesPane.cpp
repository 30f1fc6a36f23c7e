/*
 * Shows the updater's state as a settings card and passes the user's clicks back to it. The pane
 * keeps no copy of that state: clicks call the updater, its change signals lead to refresh, and
 * refresh reads everything again. Whether a package manager installed the program is asked once,
 * during construction, and decides the note and which controls are offered.
 */
#include "windows/UpdatesPane.h"

#include "app/AppVersion.h"
#include "app/Updater.h"
#include "windows/Card.h"
#include "windows/Look.h"
#include "windows/SettingsRules.h"
#include "windows/Symbols.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Width and height of the symbol beside the pending update, in logical pixels.
constexpr int symbolPixels = 16;

// The server's name; a feed read from a file has none, so its address stands in.
QString updateSource(const QUrl &feed)
{
    // PreferLocalFile shows a file feed as a plain path, such as /srv/feed.xml, without the
    // scheme.
    return feed.host().isEmpty() ? feed.toDisplayString(QUrl::PreferLocalFile) : feed.host();
}

// A package name takes precedence, and the feed is then not looked at. The constructor calls this
// once, so the note stays the same for the pane's life.
QString updateNote(const Updater &updater)
{
    if (const std::optional<QString> package = updater.installingPackage())
        return QStringLiteral("Updates come from your package manager, which installed Tovali as the package "
                              "“%1”.")
            .arg(*package);
    return QStringLiteral("Updates come from %1 and are verified with Tovali's signing key before they're "
                          "installed.")
        .arg(updateSource(updater.feedURL()));
}

} // namespace

// The order of the steps matters: the widgets go into their layouts first, then the packaged case
// is settled, then the signals are connected, and refresh fills in the values last.
UpdatesPane::UpdatesPane(Updater &updater, QWidget *parent)
    : QWidget(parent)
    , m_updater(updater)
    , m_lastCheck(new QLabel)
    , m_checkNow(new QPushButton(QStringLiteral("Check Now")))
    , m_pending(new QWidget)
    , m_pendingText(new QLabel)
    , m_automaticChecks(new QCheckBox(QStringLiteral("Check for updates automatically")))
    , m_automaticDownloads(new QCheckBox(QStringLiteral("Download and install updates automatically")))
{
    setObjectName(QStringLiteral("updatesPane"));
    const AppVersion version = AppVersion::running();
    auto *versionLine = new QLabel(QStringLiteral("Tovali %1 (%2)").arg(version.shortVersion, version.build));
    versionLine->setObjectName(QStringLiteral("version"));
    versionLine->setFont(Look::headlineFont(font()));
    m_lastCheck->setObjectName(QStringLiteral("lastCheck"));
    m_lastCheck->setFont(Look::calloutFont(font()));
    Look::makeSecondary(m_lastCheck);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(versionLine);
    texts->addWidget(m_lastCheck);
    m_checkNow->setObjectName(QStringLiteral("checkNow"));
    auto *versionRow = new QHBoxLayout;
    // The texts take the spare width, so the button keeps its own size at the right.
    versionRow->addLayout(texts, 1);
    versionRow->addWidget(m_checkNow, 0, Qt::AlignVCenter);

    m_pending->setObjectName(QStringLiteral("pendingUpdate"));
    const QColor accent = Look::accentColor(palette());
    auto *pendingSymbol = new QLabel;
    // This symbol has no theme name, so it is always the shipped drawing and does take the accent
    // colour, matching the text beside it.
    pendingSymbol->setPixmap(symbolIcon(Symbol::arrowDownCircleFill, accent).pixmap(symbolPixels, symbolPixels));
    m_pendingText->setObjectName(QStringLiteral("pendingText"));
    Look::setTextColor(m_pendingText, accent);
    // Symbol and text share one container, so refresh shows or hides the whole row with a single
    // call.
    auto *pendingRow = new QHBoxLayout(m_pending);
    pendingRow->setContentsMargins(0, 0, 0, 0);
    pendingRow->setSpacing(6);
    pendingRow->addWidget(pendingSymbol);
    pendingRow->addWidget(m_pendingText, 1);

    m_automaticChecks->setObjectName(QStringLiteral("automaticChecks"));
    m_automaticDownloads->setObjectName(QStringLiteral("automaticDownloads"));

    auto *card = new Card(QStringLiteral("Software update"));
    card->addLayout(versionRow);
    card->addWidget(m_pending);
    card->addWidget(m_automaticChecks);
    card->addWidget(m_automaticDownloads);

    auto *note = new QLabel(updateNote(updater));
    note->setObjectName(QStringLiteral("updateNote"));
    note->setFont(Look::calloutFont(font()));
    note->setWordWrap(true);
    Look::makeSecondary(note);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(card);
    layout->addWidget(note);

    // The package manager updates a packaged program: nothing here would do anything.
    const bool packaged = updater.installingPackage().has_value();
    // Done after the widgets went into the card, since showing a widget that has no parent would
    // open it as a window. refresh does not touch these three properties, so setting them once is
    // enough.
    m_lastCheck->setVisible(!packaged);
    m_checkNow->setVisible(!packaged);
    m_automaticChecks->setEnabled(!packaged);

    // The switches use clicked, not toggled: setChecked in refresh emits toggled as well, and
    // would send the value just read from the updater back to it as if the user had chosen it.
    connect(m_checkNow, &QPushButton::clicked, &updater, &Updater::checkNow);
    connect(m_automaticChecks, &QCheckBox::clicked, &updater, &Updater::setAutomaticallyChecksForUpdates);
    connect(m_automaticDownloads, &QCheckBox::clicked, &updater, &Updater::setAutomaticallyDownloadsUpdates);
    // The list holds pointers to member functions of one type, so a signal added here needs the
    // same signature as the others.
    for (auto changed : {&Updater::canCheckForUpdatesChanged, &Updater::pendingVersionChanged,
                         &Updater::automaticallyChecksForUpdatesChanged,
                         &Updater::automaticallyDownloadsUpdatesChanged, &Updater::lastUpdateCheckDateChanged})
        connect(&updater, changed, this, &UpdatesPane::refresh);
    // The signals report only later changes; the present values have to be fetched once.
    refresh();
}

// The pane has no timer. The age of the last check is worked out anew on showing and on the
// updater's signals.
void UpdatesPane::showEvent(QShowEvent *event)
{
    refresh();
    QWidget::showEvent(event);
}

// Reads all values whichever signal came, so the order of the signals does not matter and an extra
// call does no harm.
void UpdatesPane::refresh()
{
    m_lastCheck->setText(lastCheckText(m_updater.lastUpdateCheckDate(), QDateTime::currentDateTime()));
    m_checkNow->setEnabled(m_updater.canCheckForUpdates());
    const std::optional<QString> pending = m_updater.pendingVersion();
    m_pending->setVisible(pending.has_value());
    // With nothing pending the sentence lacks its version, but the row around it has just been
    // hidden.
    m_pendingText->setText(QStringLiteral("Tovali %1 is available.").arg(pending.value_or(QString())));
    const bool checksAutomatically = m_updater.automaticallyChecksForUpdates();
    // A click has already flipped the box by itself; this sets it to what the updater actually
    // holds.
    m_automaticChecks->setChecked(checksAutomatically);
    // Downloads follow automatic checks: off with them, yet the choice is kept.
    m_automaticDownloads->setChecked(m_updater.automaticallyDownloadsUpdates());
    // With automatic checks off and downloads on, the box is greyed but still ticked, and it comes
    // back ticked when checks are turned on again.
    m_automaticDownloads->setEnabled(checksAutomatically);
}
