/*
 * Makes a button that only opens a menu, and reports the kind picked there through the caller's
 * callback.
 */
#include "windows/AddItemMenu.h"

#include "windows/Symbols.h"

#include <QMenu>
#include <QToolButton>

QToolButton *makeAddItemButton(const std::function<void(NewItem)> &add, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("addItem"));
    button->setText(QStringLiteral("Add Item"));
    button->setIcon(symbolIcon(Symbol::plus, button->palette().color(QPalette::ButtonText)));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setPopupMode(QToolButton::InstantPopup);

    auto *menu = new QMenu(button);
    // Each action keeps its own copy of the callback and its kind, so whatever the callback refers
    // to must live as long as the button.
    for (NewItem entry : {NewItem::fileOrFolder, NewItem::app, NewItem::url, NewItem::shellCommand})
        menu->addAction(newItemTitle(entry), button, [add, entry] { add(entry); });
    button->setMenu(menu);
    return button;
}
