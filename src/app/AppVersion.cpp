#include "app/AppVersion.h"

namespace {

QString orUnknown(const char *value)
{
    const QString text = QString::fromUtf8(value);
    return text.isEmpty() ? QStringLiteral("?") : text;
}

} // namespace

AppVersion AppVersion::running()
{
    return {orUnknown(TOVALI_VERSION), orUnknown(TOVALI_BUILD_NUMBER), QStringLiteral(TOVALI_COPYRIGHT)};
}
