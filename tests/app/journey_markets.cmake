# The market tools as a user reaches them from the home screen, against the real server and simulator.
lanxi_app_test(test_journey_markets SOURCES ${support} test_zhishu_support.h test_responder.h test_responder.cpp)
target_link_libraries(test_journey_markets PRIVATE lanxi_test_services)
