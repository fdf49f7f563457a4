# Shared compile settings and the helpers every folder uses to declare its targets.

add_library(tovan_options INTERFACE)
target_compile_options(tovan_options INTERFACE -Wall -Wextra -Wpedantic)
target_compile_definitions(tovan_options INTERFACE
  QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)
if(TOVAN_SANITIZE)
  target_compile_options(tovan_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(tovan_options INTERFACE -fsanitize=address,undefined)
endif()

# Precompiled Qt and standard headers, shared by every target that asks for them.
set(TOVAN_PCH_HEADERS
  <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QHash> <QtCore/QList> <QtCore/QObject>
  <QtCore/QString> <QtCore/QStringList> <QtCore/QTimer> <QtCore/QUuid> <QtCore/QVariant>
  <QtGui/QColor> <QtGui/QImage> <QtGui/QPainter> <QtWidgets/QWidget>
  <functional> <memory> <optional> <string> <vector>)

# tovan_library(NAME [EXCLUDE files...] [LIBS ...]): a static library of every source below the
# calling folder.
function(tovan_library name)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;LIBS" ${ARGN})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM files ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  set(cpp_files ${files})
  list(FILTER cpp_files INCLUDE REGEX "\\.cpp$")
  if(NOT cpp_files)
    # Nothing written yet: an interface target keeps the dependents linking.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE tovan_options ${ARG_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${files})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC tovan_options ${ARG_LIBS})
  target_precompile_headers(${name} PRIVATE ${TOVAN_PCH_HEADERS})
endfunction()

# tovan_test(NAME SOURCES ... LIBS ... [X11]): one GoogleTest executable run by CTest in a
# private HOME and XDG folders. X11 tests get a private X server session of their own (labelled
# "x11"), so they may run in parallel; all others use the offscreen platform.
function(tovan_test name)
  cmake_parse_arguments(ARG "X11" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tovan_test_main ${ARG_LIBS})
  set(runner ${PROJECT_SOURCE_DIR}/tests/support/run-test.sh)
  if(ARG_X11)
    add_test(NAME ${name} COMMAND ${runner} --x11 $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES LABELS x11)
  else()
    add_test(NAME ${name} COMMAND ${runner} $<TARGET_FILE:${name}>)
  endif()
  if(ARG_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  endif()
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
