# pyrdon_subsystem(<name> [DEPS <subsystem>...] [LIBS <library>...] [SUBDIRS <folder>...])
#   One OBJECT library per folder of src/, from every .cpp in it and in the
#   named SUBDIRS (the game keeps objects/, levels/ and content/), so that the
#   static class registrars and script tables survive linking. DEPS are
#   exactly the lower subsystems whose headers this one includes (the CTest
#   entry `layering`, scripts/check-layering.py, holds every subsystem to
#   its list); LIBS are outside libraries.
#
# pyrdon_link(<target> <subsystem>...)
#   Links the objects of the named subsystems and of everything below them.
#   OBJECT libraries do not pass their objects on through other OBJECT
#   libraries, so the closure is computed here.

define_property(GLOBAL PROPERTY PYRDON_SUBSYSTEMS BRIEF_DOCS "subsystems" FULL_DOCS "subsystems")

function(pyrdon_subsystem name)
  cmake_parse_arguments(PS "" "" "DEPS;LIBS;SUBDIRS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(sub ${PS_SUBDIRS})
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  if(NOT sources)
    # A subsystem whose first class has not landed yet.
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/empty.cpp)
    file(WRITE ${sources} "")
  endif()
  set(target pyrdon_${name})
  add_library(${target} OBJECT ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  set(deps "")
  foreach(d ${PS_DEPS})
    if(TARGET pyrdon_${d})
      list(APPEND deps ${d})
      target_link_libraries(${target} PUBLIC pyrdon_${d})
    elseif(EXISTS ${PROJECT_SOURCE_DIR}/src/${d}/CMakeLists.txt)
      message(FATAL_ERROR "subsystem ${name} needs ${d}, which is defined after it")
    endif()
  endforeach()
  if(PS_LIBS)
    target_link_libraries(${target} PUBLIC ${PS_LIBS})
  endif()
  set_property(GLOBAL PROPERTY PYRDON_DEPS_${name} ${deps})
  set_property(GLOBAL APPEND PROPERTY PYRDON_SUBSYSTEMS ${name})
endfunction()

function(_pyrdon_closure out)
  set(seen "")
  set(todo ${ARGN})
  while(todo)
    list(POP_FRONT todo s)
    if(NOT s IN_LIST seen)
      list(APPEND seen ${s})
      get_property(d GLOBAL PROPERTY PYRDON_DEPS_${s})
      list(APPEND todo ${d})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(pyrdon_link target)
  _pyrdon_closure(all ${ARGN})
  foreach(s ${all})
    target_link_libraries(${target} PRIVATE pyrdon_${s})
  endforeach()
endfunction()

# pyrdon_test(<name> SUBSYSTEMS <subsystem>... [SOURCES <file>...] [ENV <VAR=value>...] [NOENTRY])
#   One GoogleTest executable per subsystem, registered with CTest under <name>.
#   Without SOURCES it takes every .cpp of the calling folder. Every test
#   program links the shared test kit of tests/support/ (include it as
#   "support/TestSupport_<Piece>.h").
function(pyrdon_test name)
  cmake_parse_arguments(PT "NOENTRY" "" "SUBSYSTEMS;SOURCES;ENV;LIBS" ${ARGN})
  if(NOT PT_SOURCES)
    file(GLOB PT_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT PT_SOURCES)
    return()  # no tests written yet
  endif()
  set(exe test_${name})
  add_executable(${exe} ${PT_SOURCES})
  pyrdon_link(${exe} ${PT_SUBSYSTEMS})
  target_link_libraries(${exe} PRIVATE GTest::gtest GTest::gmock pyrdon_test_support ${PT_LIBS})
  if(NOT PT_LIBS MATCHES "gtest_main")
    target_link_libraries(${exe} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # GoogleTest's header costs more to read than most test files do to
  # compile: each test program reads it once. A file that switches the
  # standard library's mode before its first include reads it itself.
  target_precompile_headers(${exe} PRIVATE <gtest/gtest.h>)
  foreach(src ${PT_SOURCES})
    file(STRINGS ${src} _mode REGEX "^#define _GLIBCXX_")
    if(_mode)
      set_source_files_properties(${src} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  if(PT_NOENTRY)
    return()  # the caller registers the program's entries
  endif()
  pyrdon_add_test_program(${name} ${exe})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null;${PT_ENV}" TIMEOUT 600)
endfunction()

# pyrdon_add_test_program(<name> <program> [<argument>...])
#   Registers a CTest entry that runs a test program of bin/ in a folder of
#   its own (tests/support/run-in-own-folder.sh): what it writes beside
#   itself never reaches the shared bin/ folder that other tests read.
function(pyrdon_add_test_program name program)
  add_test(NAME ${name}
           COMMAND sh ${PROJECT_SOURCE_DIR}/tests/support/run-in-own-folder.sh $<TARGET_FILE:${program}> ${ARGN}
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()

# pyrdon_test_entries(<name> <program> <environment> <shares> [<argument>...])
#   Registers the CTest entry <name> running the test program, or, with more
#   than one share, the entries <name>_1 ... <name>_<shares>, each running
#   one share of the tests (GoogleTest's shards), so a row added later to a
#   table lands in one of them.
function(pyrdon_test_entries name program environment shares)
  if(shares EQUAL 1)
    pyrdon_add_test_program(${name} ${program} ${ARGN})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 600)
    return()
  endif()
  math(EXPR last "${shares} - 1")
  foreach(k RANGE 0 ${last})
    math(EXPR n "${k} + 1")
    pyrdon_add_test_program(${name}_${n} ${program} ${ARGN})
    set_tests_properties(${name}_${n} PROPERTIES
      ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${shares};GTEST_SHARD_INDEX=${k}" TIMEOUT 600)
  endforeach()
endfunction()

# pyrdon_test_parts(<program> <prefix> [SHARES <name> <count>...] PARTS <name> <filter>...)
#   Registers further CTest entries that each run the test program with a
#   GoogleTest filter, so that long parts of one program run side by side and
#   each stays well inside its time limit; a part named under SHARES runs as
#   that many entries (pyrdon_test_entries). Sets <prefix>_REST in the caller
#   to the filter that runs everything else (for the program's own entry).
function(pyrdon_test_parts program prefix)
  cmake_parse_arguments(TP "" "" "SHARES;PARTS" ${ARGN})
  set(rest "")
  list(LENGTH TP_PARTS count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET TP_PARTS ${i} name)
    list(GET TP_PARTS ${j} filter)
    set(shares 1)
    list(FIND TP_SHARES ${name} at)
    if(at GREATER -1)
      math(EXPR at "${at} + 1")
      list(GET TP_SHARES ${at} shares)
    endif()
    pyrdon_test_entries(${name} ${program} "ALSOFT_DRIVERS=null" ${shares} --gtest_filter=${filter})
    string(APPEND rest ":${filter}")
  endforeach()
  string(SUBSTRING "${rest}" 1 -1 rest)
  set(${prefix}_REST "GTEST_FILTER=-${rest}" PARENT_SCOPE)
endfunction()

# The game's generated resources come from tools/, which the top list reads
# after tests/ and bench/: a target that reads them gets the dependency once
# the whole tree is known (none when the resources are not generated).
function(pyrdon_needs_assets target)
  cmake_language(EVAL CODE "
    cmake_language(DEFER DIRECTORY \"${PROJECT_SOURCE_DIR}\" CALL _pyrdon_assets_dependency \"${target}\")")
endfunction()
function(_pyrdon_assets_dependency target)
  if(TARGET ${target} AND TARGET pyrdon_assets)
    add_dependencies(${target} pyrdon_assets)
  endif()
endfunction()
