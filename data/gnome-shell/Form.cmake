# Makes one form of the extension from its one source: "modules" for GNOME Shell 45 and later,
# "legacy" for 43 and 44. Run as: cmake -DFORM=... -DSOURCE_DIR=... -DOUTPUT_DIR=... -P Form.cmake
if(FORM STREQUAL "modules")
  set(other legacy)
  set(versions "\"45\", \"46\", \"47\", \"48\"")
elseif(FORM STREQUAL "legacy")
  set(other modules)
  set(versions "\"43\", \"44\"")
else()
  message(FATAL_ERROR "unknown form of the extension: ${FORM}")
endif()

# Marked lines start a line of their own; the file's first line is never one.
file(READ ${SOURCE_DIR}/extension.js script)
string(REGEX REPLACE "\n//@${other}[^\n]*" "" script "${script}")
string(REGEX REPLACE "\n//@${FORM} ?" "\n" script "${script}")
file(WRITE ${OUTPUT_DIR}/extension.js "${script}")

file(READ ${SOURCE_DIR}/metadata.json metadata)
string(REGEX REPLACE "\"shell-version\": \\[[^]]*\\]" "\"shell-version\": [${versions}]" metadata "${metadata}")
file(WRITE ${OUTPUT_DIR}/metadata.json "${metadata}")
