lanxi_app_test(test_shouyi_chart SOURCES ${support})
