# Compile and link options of a fuzz build, for every target of it (the core included). Sanitizer
# findings abort, so a replay or a fuzzing run stops at the first one. Line tables are enough for
# the reports' stack traces and keep the instrumented build quick.
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -gline-tables-only -DNDEBUG")
set(VELMORAN_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_compile_options(${VELMORAN_SANITIZERS} -fsanitize=fuzzer-no-link
                    -fsanitize-ignorelist=${CMAKE_SOURCE_DIR}/fuzz/ubsan-ignorelist.txt)
add_link_options(${VELMORAN_SANITIZERS})
