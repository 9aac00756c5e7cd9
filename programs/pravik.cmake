# pravik needs its windows.
if(TARGET zunel::console_qt)
  add_executable(pravik ${CMAKE_CURRENT_SOURCE_DIR}/pravik.cpp ${CMAKE_CURRENT_SOURCE_DIR}/instalacion_pravik.cpp)
  target_link_libraries(pravik PRIVATE
    zunel::console_qt zunel::console zunel::store zunel::web zunel::http_curl zunel::platform_db
    zunel::platform_qt zunel::ajustes zunel::ventanas Qt6::Widgets)
  target_include_directories(pravik PRIVATE ${PROJECT_SOURCE_DIR})
  install(TARGETS pravik RUNTIME DESTINATION .)
endif()
