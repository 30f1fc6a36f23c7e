/*
 * Copies a title one character at a time, keeping surrogate pairs whole and putting hex escapes in
 * place of characters that control, break or reorder a line.
 */
#include "core/ShownTitle.h"

namespace {

bool isBidiControl(char16_t c)
{
    // Unicode files these under format characters, so the category tests in needsEscape would miss
    // them.
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2066 && c <= 0x2069);
}

bool needsEscape(QChar c)
{
    // Line and paragraph separators break the line as a line feed does.
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph || isBidiControl(c.unicode());
}

// "\x1B" for the C0 and C1 controls, "\u202E" for the others.
QString escaped(QChar c)
{
    const bool small = c.unicode() < 0x100;
    return (small ? QStringLiteral("\\x") : QStringLiteral("\\u"))
        + QString::number(c.unicode(), 16).toUpper().rightJustified(small ? 2 : 4, u'0');
}

} // namespace

QString shownTitle(const QString &title)
{
    QString shown;
    for (qsizetype i = 0; i < title.size(); ++i) {
        // Counts the output, escapes included, before each step: a six-character escape begun at
        // 199 ends at 205, and "…" follows only if the title goes on. Exactly 200 plain characters
        // stay uncut.
        if (shown.size() >= maxShownTitleLength)
            return shown + u'…';
        const QChar c = title[i];
        if (c.isHighSurrogate() && i + 1 < title.size() && title[i + 1].isLowSurrogate()) {
            shown.append(c);
            shown.append(title[++i]);
        } else if (needsEscape(c)) {
            shown.append(escaped(c));
        } else {
            shown.append(c);
        }
    }
    return shown;
}
