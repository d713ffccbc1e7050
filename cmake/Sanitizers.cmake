# AddressSanitizer and UndefinedBehaviorSanitizer over every target, and libFuzzer's coverage for
# the fuzz harnesses. Both need clang; ./dev passes it.
if(ORVANE_FUZZ)
  set(ORVANE_SANITIZE ON)
endif()
if(ORVANE_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ORVANE_SANITIZE and ORVANE_FUZZ need clang (./dev test --sanitize and "
                        "./dev fuzz configure it)")
  endif()
  # clang 14 checks calls through function pointers against type information that coroutine
  # frames do not carry: every resumption would be reported.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=function
                      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(ORVANE_SANITIZE)
endif()
if(ORVANE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
