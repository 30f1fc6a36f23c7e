/*
 * Shows the app's alerts and questions as modal Qt dialogs and turns the outcome into plain
 * values. The three dialogs go through runInFront, which blocks in exec until the user answers, so
 * callers get their result on return.
 */
#include "menubar/WidgetShell.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The program has no window in front of the user's work: the dialog comes forward itself.
int runInFront(QDialog &dialog)
{
    // Raising and activating act on a window that is already shown, so show comes before them and
    // before the blocking exec.
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    return dialog.exec();
}

} // namespace

void WidgetShell::showAlert(const Alert &alert)
{
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), alert.message, QMessageBox::Ok);
    box.setInformativeText(alert.informativeText);
    runInFront(box);
}

int WidgetShell::ask(const Question &question)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), question.message);
    box.setInformativeText(question.informativeText);
    QList<QAbstractButton *> buttons;
    for (qsizetype i = 0; i < question.buttons.size(); ++i) {
        // The last button gets the only reject role, which makes it the one Escape or closing the
        // box stands for.
        const bool last = i + 1 == question.buttons.size();
        QPushButton *button = box.addButton(question.buttons[i], last ? QMessageBox::RejectRole
                                                                       : QMessageBox::AcceptRole);
        if (i == question.defaultButton)
            box.setDefaultButton(button);
        buttons.append(button);
    }
    runInFront(box);
    // The result is an index into question.buttons. An unknown or missing clicked button counts as
    // the last one: 2 of three.
    const qsizetype chosen = buttons.indexOf(box.clickedButton());
    return chosen < 0 ? int(question.buttons.size()) - 1 : int(chosen);
}

std::optional<QString> WidgetShell::askText(const TextQuestion &question)
{
    QInputDialog dialog;
    dialog.setWindowTitle(QApplication::applicationDisplayName());
    dialog.setLabelText(question.message);
    dialog.setTextValue(question.text);
    dialog.setOkButtonText(question.acceptButton);
    dialog.setCancelButtonText(question.cancelButton);
    if (QLineEdit *field = dialog.findChild<QLineEdit *>())
        field->setMinimumWidth(260);
    // Cancelling gives no value, while accepting an emptied field gives an empty string.
    if (runInFront(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

void WidgetShell::quit()
{
    QCoreApplication::quit();
}
