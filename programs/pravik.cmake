# pravik needs its windows. Its assembly is a library of its own, so tests can run it whole.
if(TARGET zunel::console_qt)
  add_library(pravik_instalacion STATIC ${CMAKE_CURRENT_SOURCE_DIR}/instalacion_pravik.cpp)
  target_link_libraries(pravik_instalacion PUBLIC
    zunel::console_qt zunel::console zunel::store zunel::web zunel::http_curl zunel::platform_db
    zunel::platform_qt zunel::ajustes zunel::ventanas Qt6::Widgets)
  target_include_directories(pravik_instalacion PUBLIC ${PROJECT_SOURCE_DIR})
  add_library(zunel::pravik_instalacion ALIAS pravik_instalacion)

  add_executable(pravik ${CMAKE_CURRENT_SOURCE_DIR}/pravik.cpp)
  target_link_libraries(pravik PRIVATE zunel::pravik_instalacion)
  install(TARGETS pravik RUNTIME DESTINATION .)
endif()
