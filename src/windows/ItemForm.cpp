/*
 * Builds the form for one item and keeps the item being shown in m_item. Data comes in through
 * setItem, which fills the widgets, and goes out through change, which edits a copy, shows it with
 * setItem and emits the whole item. The widget signals connected here fire on user action, not
 * when code sets a value, so filling the form does not loop back into change. The item's kind
 * decides which rows are visible, and the path and command fields are two views of the same
 * target.
 */
#include "windows/ItemForm.h"

#include "core/Paths.h"
#include "platform/Platform.h"
#include "windows/AppIcon.h"
#include "windows/Choosers.h"
#include "windows/ItemTexts.h"
#include "windows/Look.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// The position in this array doubles as the combo box index, in both directions. The constructor
// adds the titles in this order, setItem searches for a kind to get its index, and picking index 2
// reads kinds[2], which is ItemKind::command. A kind needs an entry here to be offered.
constexpr ItemKind kinds[] = {ItemKind::open, ItemKind::app, ItemKind::command};

// Replacing the text of the field being typed in would move its cursor.
void showText(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}

QLineEdit *textField(const QString &objectName)
{
    auto *field = new QLineEdit;
    field->setObjectName(objectName);
    return field;
}

} // namespace

ItemForm::ItemForm(Platform &platform, Choosers &choosers, QWidget *parent)
    : QWidget(parent)
    , m_platform(platform)
    , m_choosers(choosers)
    , m_form(new QFormLayout(this))
    , m_kind(new QComboBox)
    , m_appRow(new QWidget)
    , m_appIcon(new QLabel)
    , m_appText(new QLabel)
    , m_clear(new QPushButton(QStringLiteral("Clear")))
    , m_pathRow(new QWidget)
    , m_path(textField(QStringLiteral("target")))
    , m_command(textField(QStringLiteral("command")))
    , m_match(textField(QStringLiteral("match")))
{
    // Indented to line up with the row's label above it.
    m_form->setContentsMargins(24, 6, 0, 6);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_kind->setObjectName(QStringLiteral("kind"));
    for (ItemKind kind : kinds)
        m_kind->addItem(kindTitle(kind));
    m_kind->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_form->addRow(QStringLiteral("Type"), m_kind);

    m_appIcon->setFixedSize(16, 16);
    m_appText->setObjectName(QStringLiteral("appField"));
    auto *choose = new QPushButton(QStringLiteral("Choose…"));
    choose->setObjectName(QStringLiteral("chooseApp"));
    m_clear->setObjectName(QStringLiteral("clearApp"));
    auto *appLayout = new QHBoxLayout(m_appRow);
    appLayout->setContentsMargins(0, 0, 0, 0);
    appLayout->addWidget(m_appIcon);
    appLayout->addWidget(m_appText, 1);
    appLayout->addWidget(choose);
    appLayout->addWidget(m_clear);
    // The title given here is only a start: setItem rewrites this row's label for the kind of each
    // item it shows.
    m_form->addRow(appRowTitle(ItemKind::open), m_appRow);

    m_path->setPlaceholderText(QStringLiteral("~/code/project or https://…"));
    auto *browse = new QPushButton(QStringLiteral("Browse…"));
    browse->setObjectName(QStringLiteral("browse"));
    auto *pathLayout = new QHBoxLayout(m_pathRow);
    pathLayout->setContentsMargins(0, 0, 0, 0);
    pathLayout->addWidget(m_path, 1);
    pathLayout->addWidget(browse);
    m_form->addRow(QStringLiteral("Path or URL"), m_pathRow);

    m_command->setPlaceholderText(QStringLiteral("open -na Firefox --args --new-window https://…"));
    m_command->setFont(Look::monospaceFont(font()));
    m_form->addRow(QStringLiteral("Command"), m_command);

    m_match->setToolTip(matchToolTip);
    m_form->addRow(QStringLiteral("Title contains"), m_match);

    // Only the kind is replaced; target, app and match stay in the item, so switching the type
    // back and forth loses nothing the user entered.
    connect(m_kind, &QComboBox::activated, this,
            [this](int index) { change([&](LaunchItem &item) { item.kind = kinds[index]; }); });
    connect(choose, &QPushButton::clicked, this, &ItemForm::chooseApp);
    connect(m_clear, &QPushButton::clicked, this,
            [this] { change([](LaunchItem &item) { item.appBundleID.reset(); }); });
    connect(browse, &QPushButton::clicked, this, &ItemForm::browse);
    // Both fields write the same member. Text typed as a path is therefore still there as the
    // command after the type is changed, and the other way round.
    for (QLineEdit *target : {m_path, m_command}) {
        connect(target, &QLineEdit::textEdited, this,
                [this](const QString &text) { change([&](LaunchItem &item) { item.target = text; }); });
    }
    connect(m_match, &QLineEdit::textEdited, this,
            [this](const QString &text) { change([&](LaunchItem &item) { item.match = text; }); });
}

// Runs both for items handed in from outside and for the form's own edits in change, so each
// widget is derived here from the item alone. It emits nothing.
void ItemForm::setItem(const LaunchItem &item)
{
    m_item = item;
    m_kind->setCurrentIndex(int(std::find(std::begin(kinds), std::end(kinds), item.kind) - std::begin(kinds)));

    // The label is the one addRow created from the title string, which is why the cast to QLabel
    // holds. Adding the row without a text label would leave nothing to cast.
    qobject_cast<QLabel *>(m_form->labelForField(m_appRow))->setText(appRowTitle(item.kind));
    const QIcon icon = appIcon(item.appBundleID, m_platform.workspace());
    m_appIcon->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(16, 16));
    m_appIcon->setVisible(!icon.isNull());
    m_appText->setText(appFieldText(item, m_platform.workspace()));
    Look::setTextColor(m_appText, appFieldIsChosen(item) ? palette().color(QPalette::Text)
                                                         : Look::secondaryColor(palette()));
    m_clear->setVisible(offersClear(item));

    // Hiding by form row takes the label away together with the field. An app item shows neither
    // of these two rows, as it is described by its app.
    m_form->setRowVisible(m_pathRow, item.kind == ItemKind::open);
    m_form->setRowVisible(m_command, item.kind == ItemKind::command);
    // The hidden field is filled as well, so it already has the current target when a change of
    // type reveals it.
    showText(m_path, item.target);
    showText(m_command, item.target);
    showText(m_match, item.match);
    m_match->setPlaceholderText(matchPlaceholder(item.kind));
}

// The edit works on a local copy, and that copy is what gets emitted. A receiver may call setItem
// again during the signal, which overwrites m_item but not the item being delivered. m_item is up
// to date before the signal goes out.
void ItemForm::change(const std::function<void(LaunchItem &)> &edit)
{
    LaunchItem item = m_item;
    edit(item);
    setItem(item);
    emit edited(item);
}

void ItemForm::chooseApp()
{
    // An empty result skips change altogether, so nothing is altered and no edited signal is sent.
    if (const auto bundleID = m_choosers.chooseApp(this))
        change([&](LaunchItem &item) { item.appBundleID = bundleID; });
}

void ItemForm::browse()
{
    if (const auto path = m_choosers.chooseFileOrFolder(this)) {
        // The target is worked out before change runs, and takes the place of whatever was typed.
        // The path is shortened against the platform's home folder, giving the same tilde style
        // the field's placeholder shows.
        const QString target = Paths::abbreviateWithTilde(*path, m_platform.folders().home());
        change([&](LaunchItem &item) { item.target = target; });
    }
}
