/*
 * Shows an alert in a window brought to the front and returns only once the user has dismissed it.
 */
#include "app/WidgetShell.h"

#include <QApplication>
#include <QMessageBox>

void WidgetShell::showAlert(const Alert &alert)
{
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), alert.message, QMessageBox::Ok);
    box.setInformativeText(alert.informativeText);
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
}

void WidgetShell::quit()
{
    QCoreApplication::quit();
}
