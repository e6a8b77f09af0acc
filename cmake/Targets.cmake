# ta_library(NAME DIRS <dir>... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# One static library from every .cpp below the given folders. Sources are
# globbed so that adding a file needs no edit here.
function(ta_library name)
  cmake_parse_arguments(A "" "" "DIRS;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  set(srcs)
  foreach(d ${A_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${d}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  # A folder's main.cpp belongs to an executable, not to the library.
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${TA_ROOT})
    target_link_libraries(${name} PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_PRIVATE_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${TA_ROOT})
    target_link_libraries(${name} INTERFACE ${A_PUBLIC_LIBS})
  endif()
endfunction()

# ta_test(NAME KIND unit|behaviour|process|visual|fuzz SOURCES ... LIBS ... [ENV ...])
# One GoogleTest executable; every case carries the kind as its CTest label.
function(ta_test name)
  cmake_parse_arguments(A "" "KIND;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT A_KIND)
    message(FATAL_ERROR "ta_test(${name}): KIND is required")
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${TA_ROOT})
  target_compile_definitions(${name} PRIVATE TA_ASSETS_DIR="${TA_ASSETS_DIR}" TA_SOURCE_DIR="${TA_ROOT}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    TEST_LIST ${name}_TESTS
    PROPERTIES LABELS ${A_KIND} TIMEOUT ${A_TIMEOUT})
  # gtest_discover_tests hands property values on as separate words, which keeps only the first entry
  # of a list such as ENVIRONMENT; a file that CTest reads after the discovered tests sets it whole.
  # Later entries win, so ENV overrides the defaults.
  set(env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software ${A_ENV})
  set(env_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_env.cmake)
  file(WRITE ${env_file}
    "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${env}]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
endfunction()

# Adds every direct subfolder that has a CMakeLists.txt.
macro(ta_add_subdirs)
  file(GLOB _ta_children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _ta_children)
  foreach(_ta_child ${_ta_children})
    if(IS_DIRECTORY ${_ta_child} AND EXISTS ${_ta_child}/CMakeLists.txt)
      add_subdirectory(${_ta_child})
    endif()
  endforeach()
endmacro()

# ta_embed_text(<target> <file> <name>)
# Compiles a text file into the target as `const std::string_view embedded::<name>`, for assets the
# code cannot run without. Editing the file re-runs the configure step.
function(ta_embed_text target file name)
  file(READ ${file} content)
  string(FIND "${content}" ")ta_embed\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "ta_embed_text: ${file} contains the raw-string delimiter )ta_embed\"")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded/${target}_${name}.cpp)
  file(CONFIGURE OUTPUT ${out} @ONLY CONTENT
"#include <string_view>
namespace embedded {
extern const std::string_view @name@;
const std::string_view @name@ = R\"ta_embed(@content@)ta_embed\";
}  // namespace embedded
")
  target_sources(${target} PRIVATE ${out})
endfunction()
