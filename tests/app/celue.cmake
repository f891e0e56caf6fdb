# The strategy screens: list and detail.
lanxi_app_test(test_celue SOURCES ${support} test_zhishu_support.h test_responder.h test_responder.cpp)
target_link_libraries(test_celue PRIVATE lanxi_test_services)
