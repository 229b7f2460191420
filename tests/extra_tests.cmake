# The secure store against a real keyring: a private D-Bus session with an unlocked gnome-keyring-daemon.
add_test(NAME tst_secure_store_keyring
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/platform/with_keyring.sh $<TARGET_FILE:tst_secure_store> realKeyringRoundTrip)
set_tests_properties(tst_secure_store_keyring PROPERTIES ENVIRONMENT "${LUMAVO_TEST_ENV}" TIMEOUT 120)

# The real room backend in an offscreen web engine: it links the web part, which the app only loads.
# The engine's own allocator pairs new and delete in ways ASan reports; its libraries keep what they make.
target_link_libraries(tst_live_web_room PRIVATE lumavo_live_web Qt6::WebEngineWidgets Qt6::WebChannel)
target_compile_definitions(tst_live_web_room PRIVATE LUMAVO_LIVEKIT_VERSION="${LUMAVO_LIVEKIT_VERSION}")
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp LUMAVO_LSAN_BASE)
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/lsan_web_engine.supp LUMAVO_LSAN_WEB)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/lsan_live_web.supp "${LUMAVO_LSAN_BASE}${LUMAVO_LSAN_WEB}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp ${CMAKE_CURRENT_SOURCE_DIR}/lsan_web_engine.supp)
set(LUMAVO_LIVE_WEB_TEST_ENV ${LUMAVO_TEST_ENV})
list(FILTER LUMAVO_LIVE_WEB_TEST_ENV EXCLUDE REGEX "^(ASAN|LSAN)_OPTIONS=")
list(APPEND LUMAVO_LIVE_WEB_TEST_ENV
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:new_delete_type_mismatch=0
    LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_BINARY_DIR}/lsan_live_web.supp:print_suppressions=0
    QTWEBENGINE_CHROMIUM_FLAGS=--use-fake-device-for-media-stream)
set_tests_properties(tst_live_web_room PROPERTIES ENVIRONMENT "${LUMAVO_LIVE_WEB_TEST_ENV}" TIMEOUT 600)

# The web part loaded late, as the app loads it: the test needs the library built beside the app, and the
# engine's own leaks and allocator kept out of its report as above.
add_dependencies(tst_live_web_loader lumavo_live_web)
set_tests_properties(tst_live_web_loader PROPERTIES ENVIRONMENT "${LUMAVO_LIVE_WEB_TEST_ENV}" TIMEOUT 600)

# Against LiveKit's own server, which `./dev test` installs in the build folder (skipped, exit 77, where it
# could not: no Go). Each runs in a network namespace of its own with only loopback, so each has every port
# to itself. The web engine is told to offer loopback candidates, to use fake media devices and to keep
# its timers running in pages nobody looks at (the teacher's).
file(GLOB LUMAVO_LIVEKIT_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/tst_livekit_*.cpp)
set(LUMAVO_LIVEKIT_TEST_ENV ${LUMAVO_LIVE_WEB_TEST_ENV})
list(FILTER LUMAVO_LIVEKIT_TEST_ENV EXCLUDE REGEX "^QTWEBENGINE_CHROMIUM_FLAGS=")
list(APPEND LUMAVO_LIVEKIT_TEST_ENV
    "QTWEBENGINE_CHROMIUM_FLAGS=--use-fake-device-for-media-stream --use-fake-ui-for-media-stream \
--allow-loopback-in-peer-connection --disable-background-timer-throttling --disable-renderer-backgrounding \
--autoplay-policy=no-user-gesture-required"
    LUMAVO_LIVEKIT_SERVER=${LUMAVO_LIVEKIT_SERVER})
foreach(src ${LUMAVO_LIVEKIT_TESTS})
    get_filename_component(name ${src} NAME_WE)
    target_link_libraries(${name} PRIVATE lumavo_livekit_support)
    add_dependencies(${name} lumavo_live_web)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${LUMAVO_LIVEKIT_TEST_ENV}" TIMEOUT 600
        SKIP_RETURN_CODE 77 LABELS livekit)
endforeach()

# The window on a laptop's 1280 x 800 screen at a scale of 2: 640 x 400 in the window's own pixels.
add_test(NAME tst_window_placement_scaled COMMAND tst_window_placement)
set(LUMAVO_SCALED_TEST_ENV ${LUMAVO_TEST_ENV})
list(FILTER LUMAVO_SCALED_TEST_ENV EXCLUDE REGEX "^QT_QPA_PLATFORM=")
list(APPEND LUMAVO_SCALED_TEST_ENV
    QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_SOURCE_DIR}/app/data/laptop_screen.json
    QT_SCALE_FACTOR=2)
set_tests_properties(tst_window_placement_scaled PROPERTIES ENVIRONMENT "${LUMAVO_SCALED_TEST_ENV}" TIMEOUT 300)

# The player and the engines are libraries the app loads late: their own tests link them, and the tests
# of their loaders need them built beside the app (and, so as to see the load, do not link them).
target_link_libraries(tst_audio_player PRIVATE lumavo_audio)
target_link_libraries(tst_qt_speech_engine PRIVATE lumavo_speech)
if(TARGET tst_speechd_engine)
    target_link_libraries(tst_speechd_engine PRIVATE lumavo_speech)
endif()
add_dependencies(tst_audio_player_loader lumavo_audio)
add_dependencies(tst_speech_engine_loader lumavo_speech)
