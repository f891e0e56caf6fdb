lanxi_app_test(test_global_shouyili SOURCES ${support} test_responder.h test_responder.cpp marketsim_fixture.h marketsim_fixture.cpp)
target_link_libraries(test_global_shouyili PRIVATE lanxi_test_services)
