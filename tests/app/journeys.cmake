# The journeys: the whole app from the home screen against the real server and simulator.
lanxi_app_test(test_journeys SOURCES ${support} journey_steps.h journey_steps.cpp)
target_link_libraries(test_journeys PRIVATE lanxi_test_services)
