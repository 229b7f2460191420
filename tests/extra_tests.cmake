# The secure store against a real keyring: a private D-Bus session with an unlocked gnome-keyring-daemon.
add_test(NAME tst_secure_store_keyring
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/platform/with_keyring.sh $<TARGET_FILE:tst_secure_store> realKeyringRoundTrip)
set_tests_properties(tst_secure_store_keyring PROPERTIES ENVIRONMENT "${LUMAVO_TEST_ENV}" TIMEOUT 120)
