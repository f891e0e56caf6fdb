# The user centre, the profile page, its edit pages and the avatar.
lanxi_app_test(test_uc SOURCES ${support} test_responder.h test_responder.cpp demo_login.h)
target_link_libraries(test_uc PRIVATE lanxi_test_services)
