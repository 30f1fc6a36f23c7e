#pragma once

#include <QString>

namespace KWinScript {

// The file of Tovali's KWin script: installed, in its KWin package beside the program's other
// data; in the build folder, in the copy beside the program.
QString path();

} // namespace KWinScript
