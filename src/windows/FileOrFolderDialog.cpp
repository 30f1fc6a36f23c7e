#include "windows/FileOrFolderDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPushButton>

FileOrFolderDialog::FileOrFolderDialog(const QString &startFolder, QWidget *parent)
    : QFileDialog(parent, QStringLiteral("Choose a File or Folder"), startFolder)
{
    // Only the toolkit's own dialog can be told to take folders and files alike.
    setOption(QFileDialog::DontUseNativeDialog);
    // In folder mode with files shown, the list offers both, and a double-click opens folders.
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly, false);
    setAcceptMode(QFileDialog::AcceptOpen);
    // Folder mode would name only folders.
    setLabelText(QFileDialog::FileName, QStringLiteral("File or folder:"));
    if (auto *types = findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
        types->setItemText(0, QStringLiteral("Files and folders"));

    // The dialog keeps its own button disabled while a file is selected; ours takes both.
    auto *buttons = findChild<QDialogButtonBox *>();
    Q_ASSERT(buttons);
    delete buttons->button(QDialogButtonBox::Open);
    auto *choose = buttons->addButton(QStringLiteral("Choose"), QDialogButtonBox::AcceptRole);
    choose->setObjectName(QStringLiteral("choose"));
    choose->setDefault(true);
}

void FileOrFolderDialog::accept()
{
    const QString path = selectedFiles().value(0);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    m_chosen = QFileInfo(path).absoluteFilePath();
    QDialog::accept();
}
