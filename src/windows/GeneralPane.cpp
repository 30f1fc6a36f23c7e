/*
 * Shows the general settings as four cards and keeps them in step with the store and the setup
 * checks. A user's change goes out through changeSettings, or to SetupChecks for opening at login,
 * and the signals of those two objects lead back to refresh, which sets the controls. The pane
 * holds no copy of the settings, so changes made elsewhere show up the same way. The constructor
 * ends with a refresh, because the controls are built without their values.
 */
#include "windows/GeneralPane.h"

#include "app/SetupChecks.h"
#include "core/Paths.h"
#include "desktops/SystemWords.h"
#include "model/Store.h"
#include "platform/Platform.h"
#include "windows/Card.h"
#include "windows/Look.h"
#include "windows/SettingsRules.h"
#include "windows/Stepper.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

GeneralPane::GeneralPane(Platform &platform, Store &store, SetupChecks &checks, const SystemWords &words,
                         std::function<void()> openEditor, QWidget *parent)
    : QWidget(parent)
    , m_platform(platform)
    , m_store(store)
    , m_checks(checks)
    , m_openEditor(std::move(openEditor))
    , m_openAtLogin(new QCheckBox(QStringLiteral("Open Tovali at login")))
    , m_timeoutText(new QLabel)
    , m_timeout(new Stepper(WindowTimeout::minimum, WindowTimeout::maximum, WindowTimeout::step))
{
    setObjectName(QStringLiteral("generalPane"));
    m_openAtLogin->setObjectName(QStringLiteral("openAtLogin"));
    // This switch bypasses changeSettings: its state belongs to SetupChecks, not AppSettings, and
    // refresh reads it back from there.
    connect(m_openAtLogin, &QCheckBox::clicked, &checks, &SetupChecks::setOpenAtLogin);

    auto *startup = new Card(QStringLiteral("Startup"));
    startup->addWidget(m_openAtLogin);
    startup->addWidget(settingSwitch(QStringLiteral("restoreOnLaunch"), QStringLiteral("Restore layout when Tovali starts"),
                                     &AppSettings::restoreOnLaunch));

    auto *names = new Card(QStringLiteral("Desktop names"));
    names->addWidget(settingSwitch(QStringLiteral("showHUD"), QStringLiteral("Show name when switching desktops"),
                                   &AppSettings::showHUD));
    names->addWidget(settingSwitch(QStringLiteral("showNameInMenuBar"), words.showNameInBar,
                                   &AppSettings::showNameInMenuBar));
    names->addWidget(settingSwitch(QStringLiteral("showMissionControlNames"),
                                   words.showNamesOverDesktops,
                                   &AppSettings::showMissionControlNames));

    auto *restoring = new Card(QStringLiteral("Restoring"));
    restoring->addWidget(settingSwitch(QStringLiteral("moveMisplacedWindows"),
                                       QStringLiteral("Move windows that are on the wrong desktop"),
                                       &AppSettings::moveMisplacedWindows));
    m_timeoutText->setObjectName(QStringLiteral("windowTimeoutText"));
    m_timeout->setObjectName(QStringLiteral("windowTimeout"));
    // Only the setting is written here. The text beside the stepper changes in refresh, once
    // settingsChanged arrives, so both show the stored value.
    connect(m_timeout, &Stepper::stepped, this,
            [this](double seconds) { changeSettings([&](AppSettings &settings) { settings.windowTimeout = seconds; }); });
    auto *timeoutRow = new QHBoxLayout;
    timeoutRow->setSpacing(10);
    timeoutRow->addWidget(m_timeoutText);
    timeoutRow->addWidget(m_timeout);
    timeoutRow->addStretch();
    restoring->addLayout(timeoutRow);

    auto *file = new Card(QStringLiteral("Layout file"));
    auto *path = new QLineEdit(Paths::abbreviateWithTilde(store.fileURL(), platform.folders().home()));
    path->setObjectName(QStringLiteral("layoutPath"));
    // Selectable and whole however long, but plainly not a field to type in.
    path->setReadOnly(true);
    path->setFrame(false);
    path->setFont(Look::monospaceFont(Look::calloutFont(font())));
    // A line edit leaves its cursor at the end of the text it is given, which would scroll a long
    // path to its tail; this shows its start.
    path->setCursorPosition(0);
    QPalette pathPalette = path->palette();
    // Clearing the base colour lets the card show through, so the path reads as plain text.
    pathPalette.setColor(QPalette::Base, Qt::transparent);
    path->setPalette(pathPalette);
    auto *note = new QLabel(QStringLiteral("Plain JSON. Back it up, sync it, or edit it by hand. Tovali re-reads it "
                                           "when it starts."));
    note->setObjectName(QStringLiteral("layoutNote"));
    note->setFont(Look::calloutFont(font()));
    note->setWordWrap(true);
    Look::makeSecondary(note);
    auto *editLayout = new QPushButton(QStringLiteral("Edit Layout…"));
    editLayout->setObjectName(QStringLiteral("editLayout"));
    connect(editLayout, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a pane made without an editor ignores the
        // button.
        if (m_openEditor)
            m_openEditor();
    });
    auto *showInFinder = new QPushButton(words.revealFile);
    showInFinder->setObjectName(QStringLiteral("showInFinder"));
    connect(showInFinder, &QPushButton::clicked, this, &GeneralPane::showInFileManager);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(editLayout);
    buttons->addWidget(showInFinder);
    buttons->addStretch();
    file->addWidget(path);
    file->addWidget(note);
    file->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    // The cards stand from top to bottom in the order of this list.
    for (Card *card : {startup, names, restoring, file})
        layout->addWidget(card);

    // Either source triggers the same full refresh, so it does not matter which of them changed.
    connect(&store, &Store::settingsChanged, this, &GeneralPane::refresh);
    connect(&checks, &SetupChecks::openAtLoginChanged, this, &GeneralPane::refresh);
    refresh();
}

// Makes a check box tied to one bool of AppSettings through a member pointer. The same pointer
// serves both ways: the click handler writes the field through it, and refresh reads the field to
// set the box. A new bool setting thus needs just one more call in the constructor.
QCheckBox *GeneralPane::settingSwitch(const QString &objectName, const QString &text, bool AppSettings::*setting)
{
    auto *box = new QCheckBox(text);
    box->setObjectName(objectName);
    // Only the user's clicks write; the store's own changes come back through refresh.
    connect(box, &QCheckBox::clicked, this,
            [this, setting](bool on) { changeSettings([&](AppSettings &settings) { settings.*setting = on; }); });
    // Recording the pair is what lets refresh find the box; one left out would never show its
    // stored value.
    m_settingSwitches.append({box, setting});
    return box;
}

// Reads the current settings, applies one change and writes the whole set back, so the other
// fields keep the values they have in the store. The change runs before this returns, which is why
// callers can pass lambdas that capture their locals by reference.
void GeneralPane::changeSettings(const std::function<void(AppSettings &)> &change)
{
    AppSettings settings = m_store.settings();
    change(settings);
    m_store.setSettings(settings);
}

// Sets the controls from one snapshot of the settings. setChecked does not emit clicked, the
// signal the check boxes write on, so updating them here cannot write back to the store and start
// a loop.
void GeneralPane::refresh()
{
    const AppSettings settings = m_store.settings();
    m_openAtLogin->setChecked(m_checks.openAtLogin());
    for (const auto &[box, setting] : m_settingSwitches)
        box->setChecked(settings.*setting);
    m_timeoutText->setText(windowTimeoutText(settings.windowTimeout));
    m_timeout->setValue(settings.windowTimeout);
}

void GeneralPane::showInFileManager()
{
    // Edits reach the file after a delay, so pending ones are written out before the file is shown
    // to the user.
    m_store.save();
    m_platform.workspace().revealFile(m_store.fileURL());
}
