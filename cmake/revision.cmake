# Writes the header that tells the build's version and git revision, and
# rewrites it only when the text changes, so that only what prints the
# version is compiled again. Run at every build with -DSOURCE_DIR, -DOUTPUT
# and -DVERSION.
execute_process(COMMAND git -C "${SOURCE_DIR}" describe --always --dirty --abbrev=7
                OUTPUT_VARIABLE revision OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR revision STREQUAL "")
  set(revision "unknown")
endif()
set(text "// Generated at build time.\n#define XCH_VERSION \"${VERSION}\"\n#define XCH_REVISION \"${revision}\"\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
