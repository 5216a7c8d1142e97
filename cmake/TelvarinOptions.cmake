# Compiler flags shared by every target of the project.
add_compile_options(-Wall -Wextra)
if(TELVARIN_WERROR)
  add_compile_options(-Werror)
endif()
if(TELVARIN_SANITIZE OR TELVARIN_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(TELVARIN_FUZZ)
  # Every library is instrumented for coverage; only the fuzz executables link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
