/*
 * Builds the whole pane once, in the constructor: a header, the link rows, the privacy text and a
 * footer, stacked in one column. The helpers return widgets without a parent, and the layouts they
 * are added to place them under the pane, which then owns them. Clicks on the rows and on the
 * footer's link both end in open(), which passes the address to the platform.
 */
#include "windows/AboutPane.h"

#include "app/AppVersion.h"
#include "desktops/SystemWords.h"
#include "platform/Platform.h"
#include "windows/Box.h"
#include "windows/LinkRow.h"
#include "windows/Look.h"
#include "windows/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int iconPixels = 84;

// "tovali.app/support": an address as people read it.
QString shortAddress(const QUrl &url)
{
    const QUrl bare = url.adjusted(QUrl::StripTrailingSlash);
    return bare.host() + bare.path();
}

QLabel *secondaryLabel(const QString &text, const QFont &font)
{
    auto *label = new QLabel(text);
    label->setFont(font);
    Look::makeSecondary(label);
    return label;
}

QWidget *header(const QFont &body)
{
    const AppVersion version = AppVersion::running();
    auto *box = new Box;
    auto *icon = new QLabel;
    icon->setPixmap(programIcon().pixmap(iconPixels, iconPixels));
    auto *name = new QLabel(QStringLiteral("Tovali"));
    name->setObjectName(QStringLiteral("programName"));
    name->setFont(Look::largeTitleFont(body));
    auto *versionLine =
        secondaryLabel(QStringLiteral("Version %1 (%2)").arg(version.shortVersion, version.build), body);
    versionLine->setObjectName(QStringLiteral("version"));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    // This stretch and the one after the last line share the spare height, which centres the lines
    // beside the icon.
    texts->addStretch();
    texts->addWidget(name);
    texts->addWidget(versionLine);
    // An empty label would still take up a line and its spacing, and push the other two off
    // centre.
    if (!version.copyright.isEmpty())
        texts->addWidget(secondaryLabel(version.copyright, body));
    texts->addStretch();
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    layout->addWidget(icon);
    layout->addLayout(texts, 1);
    return box;
}

QWidget *privacy(const QFont &body, const SystemWords &words)
{
    auto *box = new Box;
    auto *title = new QLabel(QStringLiteral("Privacy"));
    title->setFont(Look::headlineFont(body));
    // A single arg() replaces every %1, so one word fills both places in the text.
    auto *text = secondaryLabel(
        QStringLiteral("Tovali runs entirely on your %1. It reads window titles, positions and open documents "
                       "only to save and restore your desktops, and keeps them in a file on your %1. It collects "
                       "no personal data, accounts or usage analytics. The only network request is the check for "
                       "updates.")
            .arg(words.computer),
        body);
    text->setObjectName(QStringLiteral("privacyText"));
    // Without wrapping, the paragraph would be a single line and force the pane to that width.
    text->setWordWrap(true);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(6);
    layout->addWidget(title);
    layout->addWidget(text);
    return box;
}

} // namespace

AboutPane::AboutPane(Platform &platform, const AppLinks &links, const SystemWords &words, QWidget *parent)
    : QWidget(parent)
    , m_platform(platform)
{
    setObjectName(QStringLiteral("aboutPane"));

    auto *linksCaption = secondaryLabel(QStringLiteral("LINKS"), Look::sectionFont(font()));
    linksCaption->setContentsMargins(4, 0, 0, 0);
    auto *linkBox = new Box;
    linkBox->setObjectName(QStringLiteral("links"));
    auto *rows = new QVBoxLayout(linkBox);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The Support row differs from the others: it shows the plain mail address but opens it with
    // "mailto:" in front, so that the system starts a mail program.
    const QList<LinkRow *> linkRows{
        new LinkRow(QStringLiteral("Website"), shortAddress(links.website), links.website),
        new LinkRow(QStringLiteral("Help"), shortAddress(links.help), links.help),
        new LinkRow(QStringLiteral("Support"), links.supportEmail, QUrl(QStringLiteral("mailto:") + links.supportEmail)),
        new LinkRow(QStringLiteral("Privacy"), shortAddress(links.privacy), links.privacy),
    };
    for (LinkRow *row : linkRows) {
        // A divider goes above each row but the first, which makes three dividers for four rows
        // and none at the box's edges.
        if (row != linkRows.first())
            rows->addWidget(Look::makeDivider());
        rows->addWidget(row);
        // The row is captured by value, since the loop variable is gone by the time of a click.
        // The address is read from the row at that moment.
        connect(row, &LinkRow::clicked, this, [this, row] { open(row->url()); });
    }
    auto *linksPart = new QVBoxLayout;
    linksPart->setSpacing(8);
    linksPart->addWidget(linksCaption);
    linksPart->addWidget(linkBox);

    const QFont caption = Look::captionFont(font());
    // Both values end up inside markup. Full encoding keeps a quote in the address from closing
    // the href early, and escaping shows a name such as "A & B" as it is written.
    auto *updater = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>")
                                   .arg(links.updaterPage.toString(QUrl::FullyEncoded), links.updaterName.toHtmlEscaped()));
    updater->setObjectName(QStringLiteral("updaterLink"));
    updater->setFont(caption);
    updater->setTextFormat(Qt::RichText);
    updater->setToolTip(links.updaterPage.toString());
    // A QLabel opens links by itself only when told to; by default it just emits linkActivated, so
    // this link takes the same way through the platform as the rows.
    connect(updater, &QLabel::linkActivated, this, [this](const QString &address) { open(QUrl(address)); });
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(4, 0, 0, 0);
    footer->setSpacing(4);
    footer->addWidget(secondaryLabel(QStringLiteral("Updates by"), caption));
    footer->addWidget(updater);
    footer->addWidget(secondaryLabel(QStringLiteral("· ") + links.updaterLicense, caption));
    footer->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(22);
    layout->addWidget(header(font()));
    layout->addLayout(linksPart);
    layout->addWidget(privacy(font(), words));
    layout->addLayout(footer);
}

void AboutPane::open(const QUrl &url)
{
    // Handed to the system; an address it cannot open is not reported here.
    m_platform.workspace().openURL(url, {.activates = true});
}
