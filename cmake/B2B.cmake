# Shared compile settings and the small helpers every target is declared with.

add_library(b2b_settings INTERFACE)
target_compile_features(b2b_settings INTERFACE cxx_std_20)
target_compile_definitions(b2b_settings INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_CONTEXTLESS_CONNECT
  QT_USE_QSTRINGBUILDER
  QT_DISABLE_DEPRECATED_BEFORE=0x060400
  BOOST_ASIO_NO_DEPRECATED)
target_compile_options(b2b_settings INTERFACE -Wall -Wextra -Wno-missing-field-initializers
  # GCC 12 reports impossible overlaps inside std::string at -O2 and above (a known false positive).
  $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
if(B2B_WERROR)
  target_compile_options(b2b_settings INTERFACE -Werror)
endif()
target_include_directories(b2b_settings INTERFACE ${PROJECT_SOURCE_DIR})

# lld links the debug programs and tests in a fraction of GNU ld's time.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld B2B_HAVE_LLD)
if(B2B_HAVE_LLD)
  target_link_options(b2b_settings INTERFACE -fuse-ld=lld)
endif()

# Precompiled headers: the outside headers most units include (cmake/pch) are compiled once
# per kind of target and reused by every target of that kind. GCC uses a precompiled header
# only in a unit compiled with the options it was made with (macros, -fPIC or -fPIE), so each
# is made in a small target of its own that links what its users link; -Winvalid-pch (an error
# under B2B_WERROR) says so when a change breaks that, instead of silently compiling slower.
option(B2B_PRECOMPILED_HEADERS "Compile the common outside headers once per kind of target" ON)
set(_b2b_pch ${PROJECT_SOURCE_DIR}/cmake/pch)
function(_b2b_pch_owner name kind type)
  if(type STREQUAL "EXECUTABLE")
    add_executable(${name} ${_b2b_pch}/owner.cpp)
  else()
    add_library(${name} STATIC ${_b2b_pch}/owner.cpp)
  endif()
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF)
  target_link_libraries(${name} PRIVATE b2b_settings ${ARGN})
  target_precompile_headers(${name} PRIVATE ${_b2b_pch}/${kind}.h)
endfunction()
if(B2B_PRECOMPILED_HEADERS)
  target_compile_options(b2b_settings INTERFACE -Winvalid-pch)
  _b2b_pch_owner(b2b_pch_core core STATIC Qt6::Core)
  _b2b_pch_owner(b2b_pch_widgets widgets STATIC Qt6::Widgets)
endif()

#   b2b_use_precompiled_headers(target core|widgets|tests)
function(b2b_use_precompiled_headers name kind)
  if(B2B_PRECOMPILED_HEADERS)
    target_precompile_headers(${name} REUSE_FROM b2b_pch_${kind})
  endif()
endfunction()

# A core library must never see a widget header: the include directories of
# QtWidgets are absent and any #include <QWidget>-style header fails to compile.
#   b2b_add_library(name [CORE|WIDGETS] SOURCES ... DEPS ...)
function(b2b_add_library name)
  cmake_parse_arguments(ARG "CORE;WIDGETS" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC b2b_settings ${ARG_DEPS})
  if(ARG_CORE)
    get_target_property(_libs ${name} LINK_LIBRARIES)
    foreach(_l IN LISTS _libs)
      if(_l STREQUAL "Qt6::Widgets" OR _l STREQUAL "Qt::Widgets")
        message(FATAL_ERROR "${name} is a core library and must not link Qt Widgets")
      endif()
    endforeach()
    target_compile_definitions(${name} PRIVATE B2B_CORE_TARGET)
  endif()
  if(ARG_WIDGETS)
    b2b_use_precompiled_headers(${name} widgets)
  else()
    b2b_use_precompiled_headers(${name} core)
  endif()
endfunction()

#   b2b_add_test(name SOURCES ... DEPS ... [LABELS ...] [TIMEOUT s])
function(b2b_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # Every test links the same Qt modules, so that all of them can share one precompiled header.
  set(_common b2b_settings GTest::gtest GTest::gmock GTest::gtest_main Qt6::Widgets Qt6::Sql)
  if(B2B_PRECOMPILED_HEADERS AND NOT TARGET b2b_pch_tests)
    _b2b_pch_owner(b2b_pch_tests tests EXECUTABLE ${_common})
  endif()
  target_link_libraries(${name} PRIVATE ${_common} ${ARG_DEPS})
  b2b_use_precompiled_headers(${name} tests)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    LABELS "${ARG_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;B2B_APPSERVER=${PROJECT_BINARY_DIR}/appserver/varsel-appserver;B2B_CLIENT=${PROJECT_BINARY_DIR}/client/app/varsel-b2b;B2B_SOURCE_DIR=${PROJECT_SOURCE_DIR};QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu;LC_ALL=C.UTF-8")
endfunction()

# The same test binary once more against the throw-away PostgreSQL cluster that the
# postgres fixture of tests/CMakeLists.txt starts (B2B_TEST_DATABASE=postgresql; see
# tests/support/testdatabase.h), as NAME_postgres.
#   b2b_add_postgres_run(name [FILTER gtest-filter])
function(b2b_add_postgres_run name)
  cmake_parse_arguments(ARG "" "FILTER" "" ${ARGN})
  set(_args)
  if(ARG_FILTER)
    set(_args "--gtest_filter=${ARG_FILTER}")
  endif()
  add_test(NAME ${name}_postgres COMMAND ${name} ${_args})
  get_test_property(${name} ENVIRONMENT _env)
  get_test_property(${name} TIMEOUT _timeout)
  get_test_property(${name} LABELS _labels)
  set_tests_properties(${name}_postgres PROPERTIES
    ENVIRONMENT "${_env};B2B_TEST_DATABASE=postgresql;B2B_TEST_POSTGRES_URL_FILE=${PROJECT_BINARY_DIR}/tests/postgres/url"
    FIXTURES_REQUIRED postgres
    TIMEOUT ${_timeout}
    LABELS "${_labels};postgres")
endfunction()
