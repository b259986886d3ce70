# The layering check on a small tree with one fault of each kind: every fault is named with its file
# and line, and the check fails.
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_CURRENT_LIST_DIR}/fixture -DNO_ALLOWANCES=ON
                        -P ${CMAKE_CURRENT_LIST_DIR}/check_layering.cmake
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
set(want
  "engine/core/log.h:2: engine includes game/data/table.h (the engine is below every game area)"
  "game/data/table.h:7: data includes game/gameplay/board.h (gameplay is above data)"
  "game/gameplay/board.h:3: gameplay includes tools/fuzz/runner.h (tools/ is no library of the game)"
  "game/extra/stray.cpp: game/extra is not a known area"
  "layering: 4 fault(s)")
foreach(line IN LISTS want)
  string(FIND "${out}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing from the check's output: ${line}\n--- output:\n${out}")
  endif()
endforeach()
if(rc EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with upward includes\n${out}")
endif()
string(FIND "${out}" "board.h:2:" fine)
if(NOT fine EQUAL -1)
  message(FATAL_ERROR "a downward include was reported\n${out}")
endif()
