# Compares the dynamic symbols a library defines (nm -D --defined-only) with the list
# kept in the tree (entry/libenvcat.symbols, host/ui/libenvcat_hostlayer.symbols); a
# difference fails with the symbols that came or went. scripts/update-exported-symbols.sh
# rewrites the lists.
#   cmake -DLIBRARY=... -DLIST=... -P check_symbols.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND nm -D --defined-only "${LIBRARY}" RESULT_VARIABLE rc
    OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed: ${err}")
endif()
string(REGEX REPLACE "[^\n]* ([^ \n]+)\n" "\\1;" actual "${out}")
list(REMOVE_DUPLICATES actual)
list(REMOVE_ITEM actual "")
file(STRINGS "${LIST}" expected)
set(added ${actual})
list(REMOVE_ITEM added ${expected})
set(removed ${expected})
list(REMOVE_ITEM removed ${actual})
list(LENGTH actual count)
if(added OR removed)
    list(JOIN added "\n  + " added_text)
    list(JOIN removed "\n  - " removed_text)
    message(FATAL_ERROR "the exported symbols of ${LIBRARY} differ from ${LIST} "
        "(scripts/update-exported-symbols.sh rewrites it):\n  + ${added_text}\n  - ${removed_text}")
endif()
message(STATUS "${count} exported symbols, as listed")
