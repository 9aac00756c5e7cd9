# mirafen links the gateway client and the configurator, nothing of the acquisition side.
add_executable(mirafen ${CMAKE_CURRENT_SOURCE_DIR}/mirafen.cpp)
target_link_libraries(mirafen PRIVATE
  zunel::configurator_ventanas zunel::gateway zunel::http_curl zunel::platform_qt Qt6::Widgets)
install(TARGETS mirafen RUNTIME DESTINATION .)
