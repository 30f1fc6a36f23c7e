#pragma once

#include <QFileDialog>

#include <optional>

// A file dialog in which "Choose" takes the selected file or folder, or the folder shown
// when nothing is selected; double-clicking a folder opens it.
class FileOrFolderDialog : public QFileDialog {
    Q_OBJECT
public:
    FileOrFolderDialog(const QString &startFolder, QWidget *parent = nullptr);

    // The path chosen, once the dialog was accepted.
    std::optional<QString> chosenPath() const { return m_chosen; }

public slots:
    void accept() override;

private:
    std::optional<QString> m_chosen;
};
