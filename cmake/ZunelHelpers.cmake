# zunel_library(<name> SOURCES ... [LINKS ...] [PUBLIC_LINKS ...])
# One library a subsystem folder, reachable as zunel::<name>.
function(zunel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;PUBLIC_LINKS" ${ARGN})
  add_library(zunel_${name} STATIC ${ARG_SOURCES})
  add_library(zunel::${name} ALIAS zunel_${name})
  target_include_directories(zunel_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(zunel_${name} PUBLIC ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_LINKS})
endfunction()

# Every test case runs offscreen and in a plant's regional settings (Spanish, decimal comma),
# which Qt's application object hands to the C library. Two properties of one value each:
# gtest_discover_tests splits a list value into separate properties, keeping only its first.
set(ZUNEL_ENTORNO_PRUEBA
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ENVIRONMENT_MODIFICATION "LC_ALL=set:es_CL.UTF-8")

# zunel_test(<name> SOURCES ... LINKS ... [PROPERTIES ...])
# A GoogleTest program; its cases are discovered into ctest, each with ZUNEL_ENTORNO_PRUEBA.
function(zunel_test name)
  cmake_parse_arguments(ARG "SERIAL" "TIMEOUT" "SOURCES;LINKS" ${ARGN})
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
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} ${serial} ${ZUNEL_ENTORNO_PRUEBA})
endfunction()
