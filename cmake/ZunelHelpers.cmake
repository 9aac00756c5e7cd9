# zunel_library(<name> SOURCES ... [LINKS ...] [PUBLIC_LINKS ...])
# One library a subsystem folder, reachable as zunel::<name>.
function(zunel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;PUBLIC_LINKS" ${ARGN})
  add_library(zunel_${name} STATIC ${ARG_SOURCES})
  add_library(zunel::${name} ALIAS zunel_${name})
  target_include_directories(zunel_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(zunel_${name} PUBLIC ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_LINKS})
endfunction()

# zunel_test(<name> SOURCES ... LINKS ... [PROPERTIES ...])
# A GoogleTest program; its cases are discovered into ctest. They run in a plant's regional
# settings (Spanish, decimal comma), which Qt's application object hands to the C library.
function(zunel_test name)
  cmake_parse_arguments(ARG "SERIAL" "TIMEOUT" "SOURCES;LINKS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} zunel_test_main GTest::gtest GTest::gmock)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # SERIAL: cases that drive a real desktop (window manager, tray) run alone, not beside a
  # loaded suite.
  set(serial)
  if(ARG_SERIAL)
    set(serial RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 30
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} ${serial}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=es_CL.UTF-8;${ARG_ENVIRONMENT}")
endfunction()
