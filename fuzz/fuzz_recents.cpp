// The IDEs' recent-project lists: any text parses without fault.
#include "matching/JetBrainsRecents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    JetBrainsRecents::parse(text, QStringLiteral("/Users/me"));
    return 0;
}
