# Shared compile settings and the helpers every folder uses to declare its targets.

add_library(tovan_options INTERFACE)
# A switch without a default that misses an enumerator stops the build: a new case of an enum
# (a content type, say) is then handled everywhere before it runs.
target_compile_options(tovan_options INTERFACE -Wall -Wextra -Wpedantic -Werror=switch)
target_compile_definitions(tovan_options INTERFACE
  QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)
if(TOVAN_SANITIZE)
  target_compile_options(tovan_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(tovan_options INTERFACE -fsanitize=address,undefined)
endif()
# The test build links the project's libraries as shared objects: its sixty test and benchmark
# programs, each with its own copy of the core, would take some fifteen gigabytes of disk.
option(TOVAN_SHARED_LIBS "Build the project's libraries as shared objects" ${TOVAN_SANITIZE})
if(TOVAN_SHARED_LIBS)
  set(TOVAN_LIBRARY_KIND SHARED)
else()
  set(TOVAN_LIBRARY_KIND STATIC)
endif()
# Programs and libraries keep their debug information compressed, at a third of its size.
target_link_options(tovan_options INTERFACE $<$<CONFIG:Debug,RelWithDebInfo>:-gz>)

# Precompiled Qt and standard headers, shared by every target that asks for them. Off by default:
# a precompiled header differs from work tree to work tree, so every file compiled with it misses
# the compiler cache that several trees of one repository share; a single clean build is faster
# with it on.
option(TOVAN_PCH "Precompile the common Qt and standard headers" OFF)
set(TOVAN_PCH_HEADERS
  <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QHash> <QtCore/QList> <QtCore/QObject>
  <QtCore/QString> <QtCore/QStringList> <QtCore/QTimer> <QtCore/QUuid> <QtCore/QVariant>
  <QtGui/QColor> <QtGui/QImage> <QtGui/QPainter> <QtWidgets/QWidget>
  <functional> <memory> <optional> <string> <vector>)

# tovan_library(NAME [FOLDERS dirs...] [EXCLUDE paths...] [LIBS ...] [PRIVATE_LIBS ...]): a library of
# every source below the given folders of the calling folder (all of it without FOLDERS), but the
# files and folders EXCLUDE names. LIBS are what its headers need too, PRIVATE_LIBS what only its
# sources need. A shared library must find every symbol it uses in what it links, so a call to a
# library it does not link (one of a higher layer) fails at its link, not at the program's.
function(tovan_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;EXCLUDE;LIBS;PRIVATE_LIBS" ${ARGN})
  if(NOT ARG_FOLDERS)
    set(ARG_FOLDERS .)
  endif()
  set(files)
  foreach(folder IN LISTS ARG_FOLDERS)
    cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE
               OUTPUT_VARIABLE base)
    string(REGEX REPLACE "/$" "" base "${base}")
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${base}/*.cpp ${base}/*.h ${base}/*.qrc)
    list(APPEND files ${found})
  endforeach()
  foreach(excluded IN LISTS ARG_EXCLUDE)
    set(excluded_path ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
    foreach(file IN LISTS files)
      cmake_path(IS_PREFIX excluded_path ${file} NORMALIZE inside)
      if(inside)
        list(REMOVE_ITEM files ${file})
      endif()
    endforeach()
  endforeach()
  set(cpp_files ${files})
  list(FILTER cpp_files INCLUDE REGEX "\\.cpp$")
  if(NOT cpp_files)
    # Nothing written yet: an interface target keeps the dependents linking.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE tovan_options ${ARG_LIBS} ${ARG_PRIVATE_LIBS})
    return()
  endif()
  add_library(${name} ${TOVAN_LIBRARY_KIND} ${files})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC tovan_options ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  if(TOVAN_LIBRARY_KIND STREQUAL SHARED)
    target_link_options(${name} PRIVATE LINKER:--no-undefined)
  endif()
  if(TOVAN_PCH)
    target_precompile_headers(${name} PRIVATE ${TOVAN_PCH_HEADERS})
  endif()
endfunction()

# tovan_module(NAME SOURCES ... LIBS ...): one of the program's modules, which a
# platform::LoadableModule opens when first needed instead of the program linking it. Modules sit
# in lib/tovan, in the build tree as in the installation (bin/../lib/tovan).
set(TOVAN_MODULE_DIR ${CMAKE_BINARY_DIR}/lib/tovan)
function(tovan_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE tovan_options ${ARG_LIBS})
  target_link_options(${name} PRIVATE LINKER:--no-undefined)
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${TOVAN_MODULE_DIR})
  install(TARGETS ${name} LIBRARY DESTINATION lib/tovan)
endfunction()

# tovan_test(NAME SOURCES ... LIBS ... [X11] [TIMEOUT s] [SHARDS n]): one GoogleTest executable run
# by CTest in a private HOME and XDG folders. X11 tests get a private X server session of their own
# (labelled "x11"), so they may run in parallel; all others use the offscreen platform. SHARDS
# splits a slow executable into n CTest entries (NAME.0 …) through GoogleTest's sharding, so its
# cases run side by side.
#
# Every entry finishes within a minute on 8 idle cores in the sanitizer build; the default limit
# of five minutes leaves room for a small, busy machine (2 cores, other work running).
set(TOVAN_TEST_TIMEOUT 300)
function(tovan_test name)
  cmake_parse_arguments(ARG "X11" "TIMEOUT;SHARDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tovan_test_main ${ARG_LIBS})
  set(command ${PROJECT_SOURCE_DIR}/tests/support/run-test.sh)
  if(ARG_X11)
    list(APPEND command --x11)
  endif()
  list(APPEND command $<TARGET_FILE:${name}>)
  if(ARG_SHARDS)
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(index RANGE ${last})
      add_test(NAME ${name}.${index} COMMAND ${command})
      set_tests_properties(${name}.${index} PROPERTIES
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
      list(APPEND tests ${name}.${index})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${command})
    set(tests ${name})
  endif()
  if(ARG_X11)
    set_tests_properties(${tests} PROPERTIES LABELS x11)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${TOVAN_TEST_TIMEOUT})
  endif()
  # A run that skipped a case the machine cannot do exits with 77 (tests/support/TestMain.cpp).
  set_tests_properties(${tests} PROPERTIES TIMEOUT ${ARG_TIMEOUT} SKIP_RETURN_CODE 77)
endfunction()

# tovan_soak(NAME TEST executable FILTER cases): a long run of some cases of a test executable,
# labelled "soak", which `make test` leaves out (`ctest -L soak` runs it). The cases see
# TOVAN_SOAK set (support/Soak.h) and run many more rounds than in the quick run.
function(tovan_soak name)
  cmake_parse_arguments(ARG "" "TEST;FILTER" "" ${ARGN})
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/support/run-test.sh
                                $<TARGET_FILE:${ARG_TEST}> --gtest_filter=${ARG_FILTER})
  set_tests_properties(${name} PROPERTIES LABELS soak TIMEOUT 7200 ENVIRONMENT TOVAN_SOAK=1 SKIP_RETURN_CODE 77)
endfunction()

# tovan_benchmark(NAME SOURCES ... LIBS ... [CUSTOM_MAIN]): a Google Benchmark program (built, not
# run by ctest). Without CUSTOM_MAIN it uses the shared entry point of bench/support.
function(tovan_benchmark name)
  cmake_parse_arguments(ARG "CUSTOM_MAIN" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_CUSTOM_MAIN)
    list(APPEND ARG_SOURCES ${PROJECT_SOURCE_DIR}/bench/support/BenchMain.cpp)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tovan_options benchmark::benchmark Qt6::Widgets ${ARG_LIBS})
endfunction()

# Adds every immediate sub-folder of the calling folder that has a CMakeLists.txt, in name order,
# so a new test or benchmark folder needs no edit elsewhere.
function(tovan_add_subdirectories)
  file(GLOB lists CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(list_file IN LISTS lists)
    get_filename_component(dir ${list_file} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()
