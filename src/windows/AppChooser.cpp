/*
 * Shows the installed apps in a list behind a filter and hands back the bundle id of the one
 * chosen. The model is filled once, when the dialog is made; typing changes only what the proxy
 * lets through. The list's current row decides whether Choose is enabled, and chosenBundleID()
 * reads that same row after the dialog has closed.
 */
#include "windows/AppChooser.h"

#include "platform/Workspace.h"
#include "windows/AppIcon.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

constexpr int bundleIDRole = Qt::UserRole + 1;

QStandardItemModel *appModel(Workspace &workspace, QObject *parent)
{
    auto *model = new QStandardItemModel(parent);
    for (const InstalledApplication &app : workspace.installedApplications()) {
        auto *row = new QStandardItem(fileIcon(app.path, workspace), app.name);
        row->setData(app.bundleID, bundleIDRole);
        row->setToolTip(app.path);
        // Items are editable by default, and a double click would then start renaming the app
        // instead of choosing it.
        row->setEditable(false);
        model->appendRow(row);
    }
    return model;
}

} // namespace

AppChooser::AppChooser(Workspace &workspace, QWidget *parent)
    : QDialog(parent)
    , m_list(new QListView)
    , m_filtered(new QSortFilterProxyModel(this))
{
    setWindowTitle(QStringLiteral("Choose an App"));
    resize(360, 420);

    auto *filter = new QLineEdit;
    filter->setObjectName(QStringLiteral("filter"));
    filter->setPlaceholderText(QStringLiteral("Filter"));
    filter->setClearButtonEnabled(true);

    m_filtered->setSourceModel(appModel(workspace, this));
    m_filtered->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_list->setObjectName(QStringLiteral("apps"));
    m_list->setModel(m_filtered);
    m_list->setIconSize(QSize(20, 20));
    // Lets the view measure one row instead of every app's.
    m_list->setUniformItemSizes(true);

    auto *buttons = new QDialogButtonBox;
    m_choose = buttons->addButton(QStringLiteral("Choose"), QDialogButtonBox::AcceptRole);
    m_choose->setObjectName(QStringLiteral("choose"));
    m_choose->setDefault(true);
    m_choose->setEnabled(false);
    buttons->addButton(QDialogButtonBox::Cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filter);
    layout->addWidget(m_list);
    layout->addWidget(buttons);

    // Typing selects the first match, so that Return takes it.
    connect(filter, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The filter is set first, because index(0, 0) must mean the first row that is left. With
        // no match that index is invalid, which clears the current row and disables Choose below.
        m_filtered->setFilterFixedString(text);
        m_list->setCurrentIndex(m_filtered->index(0, 0));
    });
    // Connected after setModel(), which gives the view a new selection model; an earlier
    // connection would be to the old one.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { m_choose->setEnabled(current.isValid()); });
    connect(m_list, &QListView::activated, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::optional<QString> AppChooser::chosenBundleID() const
{
    // With no current row the index is invalid, its data is empty and the result is none.
    const QString bundleID = m_list->currentIndex().data(bundleIDRole).toString();
    if (result() != Accepted || bundleID.isEmpty())
        return std::nullopt;
    return bundleID;
}
