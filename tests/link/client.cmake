dorvane_test(link_client_tests SOURCES client_test.cpp scripted_service.cpp LIBS ardv_client)
