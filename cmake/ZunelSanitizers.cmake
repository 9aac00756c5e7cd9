# ZUNEL_SANITIZE: "address" (address and undefined behaviour, no recovery), "thread", or
# empty/OFF for none. Every target of the tree gets the flags, so the programs that the tests
# start are instrumented as well.
string(TOLOWER "${ZUNEL_SANITIZE}" _zunel_san)
if(_zunel_san STREQUAL "address")
  set(_zunel_san_flags -fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(_zunel_san STREQUAL "thread")
  set(_zunel_san_flags -fsanitize=thread)
elseif(_zunel_san STREQUAL "" OR _zunel_san STREQUAL "off")
  set(_zunel_san_flags)
else()
  message(FATAL_ERROR "ZUNEL_SANITIZE must be address, thread or empty, not '${ZUNEL_SANITIZE}'")
endif()
if(_zunel_san_flags)
  add_compile_options(${_zunel_san_flags} -fno-omit-frame-pointer)
  # GCC 12's flow warnings misfire on the checks the sanitizers add to inlined library code.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-restrict)
  endif()
  add_link_options(${_zunel_san_flags})
endif()

# ZUNEL_FUZZ: every target instrumented for libFuzzer with address and undefined-behaviour
# checks (clang only); the fuzz targets of tests/fuzz link libFuzzer itself.
option(ZUNEL_FUZZ "Instrument the tree for the libFuzzer targets (clang only)" OFF)
if(ZUNEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZUNEL_FUZZ needs clang (CC=clang-14 CXX=clang++-14)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
