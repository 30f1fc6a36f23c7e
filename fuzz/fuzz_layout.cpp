// The layout file reader: any bytes give a layout or an error, and a layout it accepts is
// written in a form that reads back to the same layout.
#include "model/LayoutJson.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const LayoutDecoding decoded =
        decodeLayout(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!decoded.layout)
        return 0;
    const LayoutDecoding again = decodeLayout(encodeLayout(*decoded.layout));
    if (!again.layout || !(*again.layout == *decoded.layout))
        std::abort();
    return 0;
}
