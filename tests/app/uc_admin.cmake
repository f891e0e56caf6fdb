# The avatar crop and the administration console.
lanxi_app_test(test_avatar_crop SOURCES ${support} test_zhishu_support.h test_responder.h test_responder.cpp)
target_link_libraries(test_avatar_crop PRIVATE lanxi_test_services)
lanxi_app_test(test_admin_manage SOURCES ${support} test_zhishu_support.h test_responder.h test_responder.cpp)
target_link_libraries(test_admin_manage PRIVATE lanxi_test_services)
