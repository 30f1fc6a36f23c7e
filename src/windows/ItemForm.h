#pragma once

#include "model/LaunchItem.h"

#include <QWidget>

#include <functional>

class Choosers;
class Platform;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// The open part of an item row: the item's kind, app, target and title match as a form.
// Each change is sent out at once as the whole edited item.
class ItemForm : public QWidget {
    Q_OBJECT
public:
    ItemForm(Platform &platform, Choosers &choosers, QWidget *parent = nullptr);

    // Shows the item; fields keep their place while the user types.
    void setItem(const LaunchItem &item);

signals:
    void edited(const LaunchItem &item);

private:
    void change(const std::function<void(LaunchItem &)> &edit);
    void chooseApp();
    void browse();

    Platform &m_platform;
    Choosers &m_choosers;
    LaunchItem m_item;

    QFormLayout *m_form;
    QComboBox *m_kind;
    QWidget *m_appRow;
    QLabel *m_appIcon;
    QLabel *m_appText;
    QPushButton *m_clear;
    QWidget *m_pathRow;
    QLineEdit *m_path;
    QLineEdit *m_command;
    QLineEdit *m_match;
};
