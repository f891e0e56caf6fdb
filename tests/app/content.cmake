# The content pages: settings texts, feedback, product introduction, and the carousel.
lanxi_app_test(test_content SOURCES ${support} test_responder.h test_responder.cpp)
target_link_libraries(test_content PRIVATE lanxi_test_services)
