# Every screen that reads the market-data service, under each fault the simulator can inject.
lanxi_app_test(test_market_faults SOURCES ${support} test_zhishu_support.h test_responder.h test_responder.cpp
  marketsim_fixture.h marketsim_fixture.cpp)
target_link_libraries(test_market_faults PRIVATE lanxi_test_services)
# Six of its cases wait out the client's 5 s receive time-out.
set_tests_properties(app.test_market_faults PROPERTIES TIMEOUT 300)
