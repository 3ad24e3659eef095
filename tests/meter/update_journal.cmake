# The update journal: its round trip on disk and what reading it refuses.
dorvane_test(update_journal_tests SOURCES update_journal_test.cpp LIBS meter)
