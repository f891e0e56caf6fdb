# The bookkeeping screens.
lanxi_app_test(test_jizhang_account SOURCES ${support} test_zhishu_support.h test_responder.h test_responder.cpp)
target_link_libraries(test_jizhang_account PRIVATE lanxi_test_services)
lanxi_app_test(test_jizhang_detail SOURCES ${support} test_zhishu_support.h test_responder.h test_responder.cpp)
target_link_libraries(test_jizhang_detail PRIVATE lanxi_test_services)
lanxi_app_test(test_jizhang_transfer SOURCES ${support} test_zhishu_support.h test_responder.h test_responder.cpp)
target_link_libraries(test_jizhang_transfer PRIVATE lanxi_test_services)
lanxi_app_test(test_jizhang_tags SOURCES ${support} test_zhishu_support.h test_responder.h test_responder.cpp)
target_link_libraries(test_jizhang_tags PRIVATE lanxi_test_services)
lanxi_app_test(test_jizhang_asset_add SOURCES ${support} test_zhishu_support.h test_responder.h test_responder.cpp)
target_link_libraries(test_jizhang_asset_add PRIVATE lanxi_test_services)
lanxi_app_test(test_jizhang_tag_assets SOURCES ${support} test_zhishu_support.h test_responder.h test_responder.cpp
  demo_login.h)
target_link_libraries(test_jizhang_tag_assets PRIVATE lanxi_test_services)
lanxi_app_test(test_jizhang_hold SOURCES ${support} test_zhishu_support.h test_responder.h test_responder.cpp
  demo_login.h marketsim_fixture.h marketsim_fixture.cpp)
target_link_libraries(test_jizhang_hold PRIVATE lanxi_test_services)
lanxi_app_test(test_jizhang_asset_manage SOURCES ${support} test_zhishu_support.h test_responder.h test_responder.cpp)
target_link_libraries(test_jizhang_asset_manage PRIVATE lanxi_test_services)
lanxi_app_test(test_jizhang_performance SOURCES ${support} test_zhishu_support.h test_responder.h test_responder.cpp
  demo_login.h)
target_link_libraries(test_jizhang_performance PRIVATE lanxi_test_services)
# A new user's bookkeeping journey from the home screen, against the real server and simulator.
lanxi_app_test(test_journey_cash SOURCES ${support})
target_link_libraries(test_journey_cash PRIVATE lanxi_test_services)
