# Compile options for our own code. Warnings are errors. Floating point is part
# of the behaviour (the arena must give the same bits on both targets), so no
# fast-math and no contraction of a*b+c into fused multiply-adds.
function(quorvellan_target_options target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Werror
    -ffp-contract=off -fno-fast-math)
  if(QUORVELLAN_SANITIZE)
    target_compile_options(${target} PRIVATE
      -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()
