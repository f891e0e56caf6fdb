lanxi_app_test(test_hangqing SOURCES ${support} test_responder.h test_responder.cpp marketsim_fixture.h marketsim_fixture.cpp)
target_link_libraries(test_hangqing PRIVATE lanxi_test_services)
lanxi_app_test(test_north_flow SOURCES ${support} test_responder.h test_responder.cpp marketsim_fixture.h marketsim_fixture.cpp)
target_link_libraries(test_north_flow PRIVATE lanxi_test_services)
