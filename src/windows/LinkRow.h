#pragma once

#include <QAbstractButton>
#include <QUrl>

// One row of the About pane's links: a title above a short form of the address, and an arrow
// that says it leads out of the app. The whole row is the button.
class LinkRow : public QAbstractButton {
    Q_OBJECT
public:
    LinkRow(const QString &title, const QString &subtitle, const QUrl &url, QWidget *parent = nullptr);

    QUrl url() const { return m_url; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QUrl m_url;
};
