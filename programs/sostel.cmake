add_executable(sostel ${CMAKE_CURRENT_SOURCE_DIR}/sostel.cpp ${CMAKE_CURRENT_SOURCE_DIR}/autoarranque_sostel.cpp)
target_include_directories(sostel PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(sostel PRIVATE zunel::watchdog zunel::ventanas_x zunel::platform_qt Qt6::Widgets)
install(TARGETS sostel RUNTIME DESTINATION .)
