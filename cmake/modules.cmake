# Small helpers so that each folder declares its target in one line and new
# source files are picked up without editing any CMakeLists.txt.

# cs_add_subdirectories(DIR): add every direct subfolder of DIR that has a CMakeLists.txt.
function(cs_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# cs_add_subdirectories_recursive(DIR): the same at any depth (stops at a folder with a CMakeLists.txt).
function(cs_add_subdirectories_recursive dir)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child})
      if(EXISTS ${child}/CMakeLists.txt)
        add_subdirectory(${child})
      else()
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${child})
        cs_add_subdirectories_recursive(${rel})
      endif()
    endif()
  endforeach()
endfunction()

# cs_platform_sources(LIST): drops the sources of the other platform from LIST: files ending in
# _web.cpp build only for the browser, the files named in DESKTOP_ONLY only for the desktop.
macro(cs_platform_sources list)
  if(EMSCRIPTEN)
    foreach(f ${M_DESKTOP_ONLY})
      list(REMOVE_ITEM ${list} ${CMAKE_CURRENT_SOURCE_DIR}/${f})
    endforeach()
  else()
    list(FILTER ${list} EXCLUDE REGEX "_web\\.cpp$")
  endif()
endmacro()

# cs_module(NAME DEPS ... [DESKTOP_ONLY file.cpp ...] [EXCLUDE file.cpp ...]): a static library from every
# .cpp in the current folder but those after EXCLUDE (see cs_platform_sources for the per-platform files).
function(cs_module name)
  cmake_parse_arguments(M "" "" "DEPS;PRIVATE_DEPS;DESKTOP_ONLY;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(f ${M_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  cs_platform_sources(srcs)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
endfunction()

# cs_test(NAME DEPS ...): a GoogleTest binary from every .cpp in the current folder.
# Tests run with the source tree's assets (CS_ASSETS_DIR); scratch files go to the system temp folder.
function(cs_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "DEPS;LABELS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    message(STATUS "${name}: no test sources yet, skipped")
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}"
    ENVIRONMENT "CS_ASSETS_DIR=${CMAKE_SOURCE_DIR}/assets")
endfunction()
