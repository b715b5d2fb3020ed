# The compiler's and the linker's flags for the whole tree, in one place.
#
# The warnings are always shown; they stop the build only where
# TERNOK_WERROR is on. `make` and CI turn it on, so our own builds stay free
# of warnings, while a user's build with another compiler, whose new
# warnings we cannot know of, still builds.
#
# A warning is mended in the code. Where it is a compiler's false positive
# that no plain rewrite avoids, it is silenced for that one file, beside the
# file, with a comment naming the compiler's fault.
option(TERNOK_WERROR "Treat compiler warnings as errors (make and CI turn it on)" OFF)
option(TERNOK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

add_compile_options(-Wall -Wextra -Wpedantic)
if(TERNOK_WERROR)
  add_compile_options(-Werror)
endif()

if(TERNOK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
